// The social-network SDK: initialise, the app-open event, app events with parameters, login with
// read permissions, logout, graph requests, the app id. Initialise, login and graph requests
// complete asynchronously: their callbacks run later on the main thread, from Poll(), which the
// frame loop calls once per frame — never from inside the call that started them.
//
// The desktop stand-in is a provider configured with a local identity (user id and name, as
// settings): a login succeeds as that user when one is configured and fails otherwise, and the
// graph request "/me..." answers {"id", "name"}. Every call is journaled (sdk_journal.h).
#pragma once

#include "platform/analytics.h"
#include "platform/sdk_journal.h"
#include "platform/service_slot.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// [text] with every byte outside the unreserved set (letters, digits, "-", ".", "_", "~")
// written as "%XX", for query and form values: an id holding "&", "#" or a space stays one
// value, and ids of letters and digits go out unchanged.
std::string PercentEncode(std::string_view text);

struct SocialLoginResult {
  bool cancelled = false;
  std::string error;                                 // empty when the SDK reported none
  std::map<std::string, std::string> resultEntries;  // "user_id" on success
};

struct SocialGraphResult {
  std::string error;  // empty on success
  nlohmann::json result = nlohmann::json::object();
};

class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using LoginCallback = std::function<void(const SocialLoginResult&)>;
  using GraphCallback = std::function<void(const SocialGraphResult&)>;

  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize(InitCallback done) = 0;  // async
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                           const EventParameters& parameters) = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        LoginCallback done) = 0;  // async
  virtual bool IsLoggedIn() const = 0;
  virtual void LogOut() = 0;
  // [method] is "GET" in the game; async.
  virtual void GraphRequest(std::string_view path, std::string_view method, GraphCallback done) = 0;
  virtual std::string AppId() const = 0;
  // Runs the callbacks of completed calls. Main thread, once per frame.
  virtual void Poll() = 0;

  static SocialSdk& Instance() { return ServiceSlot<SocialSdk>::Get(); }
  static std::shared_ptr<SocialSdk> MakeDefault();
};

// A base for the two implementations below: callbacks queued for the next Poll().
class QueuedSocialSdk : public SocialSdk {
 public:
  void Poll() override;
  size_t PendingCallbacks() const { return pending_.size(); }

 protected:
  void Defer(std::function<void()> callback) { pending_.push_back(std::move(callback)); }

 private:
  std::vector<std::function<void()>> pending_;
};

class DesktopSocial : public QueuedSocialSdk {
 public:
  struct Identity {
    std::string appId;   // the app id the sync server knows (a setting)
    std::string userId;  // empty: nobody is configured and logins fail
    std::string userName;
  };
  DesktopSocial(std::shared_ptr<SdkJournal> journal, Identity identity)
      : journal_(std::move(journal)), identity_(std::move(identity)) {}

  bool IsInitialized() const override { return initialized_; }
  void Initialize(InitCallback done) override;
  void ActivateApp() override;
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                   const EventParameters& parameters) override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                LoginCallback done) override;
  bool IsLoggedIn() const override { return loggedIn_; }
  void LogOut() override;
  void GraphRequest(std::string_view path, std::string_view method, GraphCallback done) override;
  std::string AppId() const override { return identity_.appId; }

 private:
  std::shared_ptr<SdkJournal> journal_;
  Identity identity_;
  bool initialized_ = false;
  bool loggedIn_ = false;
};

// A scripted double: tests set the answers, then read what was called.
class ScriptedSocial : public QueuedSocialSdk {
 public:
  struct AppEvent {
    std::string name;
    std::optional<float> valueToSum;
    EventParameters parameters;
  };

  bool IsInitialized() const override { return initialized; }
  void Initialize(InitCallback done) override;
  void ActivateApp() override { ++activateCount; }
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                   const EventParameters& parameters) override {
    appEvents.push_back({std::string(name), valueToSum, parameters});
  }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                LoginCallback done) override;
  bool IsLoggedIn() const override { return loggedIn; }
  void LogOut() override {
    loggedIn = false;
    ++logOutCount;
  }
  void GraphRequest(std::string_view path, std::string_view method, GraphCallback done) override;
  std::string AppId() const override { return appId; }

  // Scripted answers.
  SocialLoginResult loginAnswer;  // logged in afterwards when it has a "user_id"
  SocialGraphResult graphAnswer;
  std::string appId = "test-app";
  // What was called.
  bool initialized = false;
  bool loggedIn = false;
  int activateCount = 0;
  int logOutCount = 0;
  std::vector<AppEvent> appEvents;
  std::vector<std::vector<std::string>> loginPermissions;
  std::vector<std::string> graphPaths;
};

}  // namespace platform
