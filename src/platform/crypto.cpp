// AES-128-CBC and MD5 through OpenSSL's EVP interface. Contexts are held by unique pointers so
// every error path frees them.
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace platform {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL gets the key and the vector as bare pointers and reads 16 bytes from each, so a shorter
// view would be read past its end.
void CheckKey(std::string_view key, std::string_view iv) {
  if (key.size() != 16) throw CryptoError("AES-128 key must be 16 bytes");
  if (iv.size() != 16) throw CryptoError("AES-128 initialisation vector must be 16 bytes");
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Both directions run through here; the callers bound the input size first, because EVP counts in
// int.
std::string Run(std::string_view input, std::string_view key, std::string_view iv, bool encrypt) {
  CheckKey(key, iv);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError("Cannot create a cipher context");
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, Bytes(key), Bytes(iv),
                        encrypt ? 1 : 0) != 1)
    throw CryptoError("Cannot initialise AES-128-CBC");
  // One spare block holds the padding: 16 plain bytes encrypt to 32, since a full last block still
  // gains a whole block of padding.
  std::string out(input.size() + 16, '\0');
  int written = 0, last = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dst, &written, Bytes(input), static_cast<int>(input.size())) != 1)
    throw CryptoError(encrypt ? "Encryption failed" : "Decryption failed");
  // Encrypting, this writes the padded last block; decrypting, it checks and strips the padding. A
  // wrong key can by chance leave valid padding, so success does not prove that the key was right.
  if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1)
    throw CryptoError(encrypt ? "Encryption failed"
                              : "Padding is invalid and cannot be removed (bad padding)");
  // Cuts the buffer to what was produced: 5 plain bytes give 0 from the update and 16 from the
  // final call, and decrypting those gives 0 and then 5.
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace

std::string Crypto::AesCbcEncrypt(std::string_view plain, std::string_view key,
                                  std::string_view iv) {
  // The margin of 32 keeps both the cast to int in Run and the padded length within range.
  if (plain.size() > static_cast<size_t>(INT32_MAX) - 32) throw CryptoError("Input too large");
  return Run(plain, key, iv, true);
}

std::string Crypto::AesCbcDecrypt(std::string_view cipher, std::string_view key,
                                  std::string_view iv) {
  // Checked ahead of the length, so a key of the wrong size is the error reported when both are
  // wrong.
  CheckKey(key, iv);
  if (cipher.empty() || cipher.size() % 16 != 0)
    throw CryptoError("Length of the data to decrypt is invalid (bad length): " +
                      std::to_string(cipher.size()) + " bytes is not a positive multiple of 16");
  if (cipher.size() > static_cast<size_t>(INT32_MAX) - 32) throw CryptoError("Input too large");
  return Run(cipher, key, iv, false);
}

std::string Crypto::Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw CryptoError("MD5 failed");
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half goes first and zeros are kept, so byte 0x0a becomes "0a".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace platform
