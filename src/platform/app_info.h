// Facts about the running app and the two things it asks of the operating system: open an
// address in the browser, quit. Version, product (display) name and platform word are settings
// the app passes at start; the platform word is what configuration platform filters compare
// against ("android", "ios"; "desktop" here).
#pragma once

#include "platform/service_slot.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AppInfo {
 public:
  struct Facts {
    std::string version = "1.0.0";
    std::string productName = "Printer Idle";
    std::string platformWord = "desktop";
  };

  AppInfo() = default;
  explicit AppInfo(Facts facts) : facts_(std::move(facts)) {}
  virtual ~AppInfo() = default;

  const std::string& Version() const { return facts_.version; }
  const std::string& ProductName() const { return facts_.productName; }
  const std::string& PlatformWord() const { return facts_.platformWord; }
  void SetFacts(Facts facts) { facts_ = std::move(facts); }

  // Opens [url] with the desktop's opener. Only http:// and https:// addresses without control
  // characters are accepted (the text may come from a configuration); returns false for any
  // other and when the opener could not be started. Returns at once, without waiting for it.
  virtual bool OpenUrl(std::string_view url);
  // Asks the app to end at the end of the frame; the frame loop reads QuitRequested().
  virtual void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // The program OpenUrl runs as `program url`, found on PATH ("xdg-open" by default). Run with
  // fork and exec, the address as one argument, never through a shell.
  void SetOpener(std::string program) { opener_ = std::move(program); }
  static bool IsOpenableUrl(std::string_view url);

  static AppInfo& Instance() { return ServiceSlot<AppInfo>::Get(); }
  static std::shared_ptr<AppInfo> MakeDefault() { return std::make_shared<AppInfo>(); }

 private:
  Facts facts_;
  std::string opener_ = "xdg-open";
  bool quitRequested_ = false;
};

// A double that records the addresses instead of opening them.
class RecordingAppInfo : public AppInfo {
 public:
  using AppInfo::AppInfo;
  bool OpenUrl(std::string_view url) override {
    if (!IsOpenableUrl(url)) return false;
    openedUrls.emplace_back(url);
    return true;
  }
  std::vector<std::string> openedUrls;
};

}  // namespace platform
