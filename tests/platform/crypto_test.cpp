#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Crypto;
using platform::CryptoError;

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// The published AES-128-CBC example vectors (key, IV and four blocks).
const std::string kKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const std::string kIv = FromHex("000102030405060708090a0b0c0d0e0f");

TEST(Crypto, AesCbcMatchesKnownVectorAndAddsAFullPaddingBlock) {
  std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  std::string cipher = Crypto::AesCbcEncrypt(plain, kKey, kIv);
  ASSERT_EQ(cipher.size(), 80u);
  EXPECT_EQ(ToHex(cipher.substr(0, 64)),
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  EXPECT_EQ(Crypto::AesCbcDecrypt(cipher, kKey, kIv), plain);
}

TEST(Crypto, AesCbcRoundTripsTextsOfEveryPaddingLength) {
  const std::string key = "0123456789abcdef", iv = "fedcba9876543210";
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
    std::string plain(n, 'x');
    std::string cipher = Crypto::AesCbcEncrypt(plain, key, iv);
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16);
    EXPECT_EQ(Crypto::AesCbcDecrypt(cipher, key, iv), plain);
  }
}

TEST(Crypto, AesCbcRejectsBadPaddingLengthAndKeys) {
  std::string cipher = Crypto::AesCbcEncrypt(std::string(16, 'a'), kKey, kIv);
  // In CBC a change of the next-to-last block changes the same byte of the last plain block:
  // the padding byte 0x10 becomes 0x11, which no PKCS#7 text ends with.
  cipher[15] ^= 0x01;
  try {
    Crypto::AesCbcDecrypt(cipher, kKey, kIv);
    FAIL() << "bad padding accepted";
  } catch (const CryptoError& e) {
    EXPECT_NE(std::string(e.what()).find("bad padding"), std::string::npos) << e.what();
  }
  for (size_t n : {0u, 15u, 33u}) {
    try {
      Crypto::AesCbcDecrypt(std::string(n, 'z'), kKey, kIv);
      FAIL() << "bad length accepted: " << n;
    } catch (const CryptoError& e) {
      EXPECT_NE(std::string(e.what()).find("bad length"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Crypto::AesCbcEncrypt("x", "short", kIv), CryptoError);
  EXPECT_THROW(Crypto::AesCbcEncrypt("x", kKey, std::string(17, 'i')), CryptoError);
}

TEST(Crypto, Md5IsLowerCaseHex) {
  EXPECT_EQ(Crypto::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Crypto::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Crypto::Md5Hex("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
  // Bytes after a NUL count: the digest is of the whole text, not of a C string.
  EXPECT_NE(Crypto::Md5Hex(std::string("a\0b", 3)), Crypto::Md5Hex("a"));
}

}  // namespace
