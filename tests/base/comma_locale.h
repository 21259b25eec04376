// A test helper that switches the process to a locale whose decimal separator is ",", to show
// that number text and parsing do not follow the device's locale.
//
// Uses an installed German locale when there is one, else compiles one from the system's locale
// sources with localedef into a private directory. When neither works, active() is false and
// the test should skip. The C and C++ global locales are restored to "C" on destruction.
#pragma once

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <system_error>

class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    active_ = Switch();
    if (!active_) Restore();
  }
  ~CommaDecimalLocale() {
    Restore();
    std::error_code ignored;
    if (!compiledDir_.empty()) std::filesystem::remove_all(compiledDir_, ignored);
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool Switch() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (Apply(name)) return true;
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("printer-idle-locale-" + std::to_string(::getpid()));
    std::string command =
        "localedef -i de_DE -f UTF-8 \"" + (dir / "de_DE.UTF-8").string() + "\" >/dev/null 2>&1";
    std::filesystem::create_directories(dir);
    compiledDir_ = dir;
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) {
      return false;
    }
    ::setenv("LOCPATH", dir.c_str(), 1);
    return Apply("de_DE.UTF-8");
  }

  // Sets both global locales and checks that the C library now really writes "1,5".
  static bool Apply(const char* name) {
    if (std::setlocale(LC_ALL, name) == nullptr) return false;
    try {
      std::locale::global(std::locale(name));
    } catch (const std::exception&) {
      return false;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(text) == "1,5";
  }

  static void Restore() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }

  bool active_ = false;
  std::filesystem::path compiledDir_;  // removed again when the test is done
};
