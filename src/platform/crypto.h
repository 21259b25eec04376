// The two primitives the game needs: AES-128 in CBC mode with PKCS#7 padding (the configuration
// cache and ciphered configuration downloads) and MD5 as lower-case hex (the cloud sync digest).
// The key and the initialisation vector are settings handed in by the caller; nothing here logs
// or keeps them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Crypto {
 public:
  // [key] and [iv] are 16 bytes each (a 16-character ASCII setting is its bytes). The cipher text
  // is a whole number of 16-byte blocks, one more than the plain text fills. Throws CryptoError
  // for a key or IV of another length.
  static std::string AesCbcEncrypt(std::string_view plain, std::string_view key,
                                   std::string_view iv);
  // The inverse. Throws CryptoError when the length is not a positive multiple of 16 ("bad
  // length") or the padding is not valid PKCS#7 ("bad padding"), e.g. under the wrong key.
  static std::string AesCbcDecrypt(std::string_view cipher, std::string_view key,
                                   std::string_view iv);
  // MD5 of the bytes, as 32 lower-case hexadecimal digits.
  static std::string Md5Hex(std::string_view bytes);
};

}  // namespace platform
