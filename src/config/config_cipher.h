// The configuration cache cipher: AES-128-CBC with PKCS#7 padding under the key and
// initialisation vector of the build (CMake settings PI_CONFIG_KEY and PI_CONFIG_IV), unless the
// environment sets PRINTER_IDLE_CONFIG_KEY / PRINTER_IDLE_CONFIG_IV. Each is 16 ASCII letters or
// digits, taken as its bytes.
//
// Invariant: the key and IV never appear in a message, a log line or an exception: a setting
// of the wrong form is reported by the name of the variable only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class ConfigCipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConfigCipher {
 public:
  // A description of what is wrong with the settings in force, or nullopt when both are valid.
  static std::optional<std::string> CheckSettings();
  // Ciphers / deciphers [data]. Throw ConfigCipherError for invalid settings and
  // platform::CryptoError for a cipher text of a bad length or padding.
  static std::string Encrypt(std::string_view plain);
  static std::string Decrypt(std::string_view cipher);
};
