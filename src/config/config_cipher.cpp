/*
 * Looks up the key and IV afresh for each Encrypt or Decrypt call, environment first and build
 * value second, checks both, and passes them with the data to platform::Crypto. CheckSettings runs
 * the same lookup and check without ciphering anything, and returns the problem that the other two
 * throw as ConfigCipherError.
 */
#include "config/config_cipher.h"

#include "platform/crypto.h"

#include <cstdlib>

#ifndef PI_CONFIG_KEY
#error "PI_CONFIG_KEY must be set by the build (src/config/CMakeLists.txt)"
#endif
#ifndef PI_CONFIG_IV
#error "PI_CONFIG_IV must be set by the build (src/config/CMakeLists.txt)"
#endif

namespace {

struct Setting {
  const char* variable;
  std::string value;
};

Setting Read(const char* variable, const char* buildValue) {
  const char* env = std::getenv(variable);
  // A variable that is set but empty still wins over the build value, so it fails the length check
  // instead of falling back.
  return Setting{variable, env != nullptr ? std::string(env) : std::string(buildValue)};
}

bool IsValid(const std::string& value) {
  if (value.size() != 16) return false;
  for (char c : value) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

std::optional<std::string> Problem(const Setting& s) {
  if (IsValid(s.value)) return std::nullopt;
  return std::string(s.variable) + " must be 16 ASCII letters or digits";
}

// The key and IV in force, checked.
std::pair<std::string, std::string> KeyAndIv() {
  Setting key = Read("PRINTER_IDLE_CONFIG_KEY", PI_CONFIG_KEY);
  Setting iv = Read("PRINTER_IDLE_CONFIG_IV", PI_CONFIG_IV);
  if (auto p = Problem(key)) throw ConfigCipherError(*p);
  if (auto p = Problem(iv)) throw ConfigCipherError(*p);
  return {std::move(key.value), std::move(iv.value)};
}

}  // namespace

std::optional<std::string> ConfigCipher::CheckSettings() {
  // The key goes first, so when both settings are wrong only the key's problem is returned.
  if (auto p = Problem(Read("PRINTER_IDLE_CONFIG_KEY", PI_CONFIG_KEY))) return p;
  return Problem(Read("PRINTER_IDLE_CONFIG_IV", PI_CONFIG_IV));
}

std::string ConfigCipher::Encrypt(std::string_view plain) {
  auto [key, iv] = KeyAndIv();
  return platform::Crypto::AesCbcEncrypt(plain, key, iv);
}

std::string ConfigCipher::Decrypt(std::string_view cipher) {
  auto [key, iv] = KeyAndIv();
  return platform::Crypto::AesCbcDecrypt(cipher, key, iv);
}
