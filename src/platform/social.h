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

// True for an address a service may be reached at: https, or http to 127.0.0.1 only (a local
// test or development server); no spaces or control characters.
bool IsAcceptableServiceUrl(std::string_view url);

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
  // The SDK the environment's settings ask for (MakeSocialFromEnvironment below).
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

// The sign-in of a real social network from a desktop, as OAuth 2.0 for native apps does it:
// the authorization code flow with PKCE (S256) and a random state, in the player's browser.
//
// Login opens the authorize address (AppInfo::OpenUrl) with the redirect
// "http://127.0.0.1:PORT/callback" of a one-shot listener on an ephemeral loopback port. The
// browser's visit to it brings the code back; the listener then closes. A state that does not
// match, an error from the service or no answer within five minutes end the login without
// signing in. The code is exchanged at the token endpoint (HTTPS POST, form-encoded, with the
// PKCE verifier); the token answer's "access_token" and "user_id" sign the player in. Graph
// requests are HTTPS GET of the graph address + path with the bearer token.
//
// The token lives in this object's memory only: never logged, never saved; LogOut drops it.
// Addresses must be https (http only to 127.0.0.1). The listener is driven by Poll(); login
// and graph callbacks run from a later Poll(), as every SocialSdk's do. App events are journaled.
class OAuthSocial : public QueuedSocialSdk {
 public:
  static constexpr double kLoginTimeoutSeconds = 300;
  static constexpr double kRequestTimeoutSeconds = 15;

  struct Settings {
    std::string appId;         // the client id
    std::string authorizeUrl;  // the authorization endpoint
    std::string tokenUrl;      // the token endpoint
    std::string graphUrl;      // graph paths are appended to it
    // The names of the settings as the app reads them from the environment.
    static constexpr const char* kAppIdName = "PRINTER_IDLE_SOCIAL_APP_ID";
    static constexpr const char* kAuthorizeName = "PRINTER_IDLE_SOCIAL_AUTHORIZE_URL";
    static constexpr const char* kTokenName = "PRINTER_IDLE_SOCIAL_TOKEN_URL";
    static constexpr const char* kGraphName = "PRINTER_IDLE_SOCIAL_GRAPH_URL";
    // The setting that is missing or not an acceptable address, or null when all are good.
    const char* FirstBadSetting() const;
    static Settings FromEnvironment();
  };

  OAuthSocial(std::shared_ptr<SdkJournal> journal, Settings settings);
  ~OAuthSocial() override;
  OAuthSocial(const OAuthSocial&) = delete;
  OAuthSocial& operator=(const OAuthSocial&) = delete;

  bool IsInitialized() const override { return initialized_; }
  void Initialize(InitCallback done) override;
  void ActivateApp() override;
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                   const EventParameters& parameters) override;
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                LoginCallback done) override;
  bool IsLoggedIn() const override { return !token_.empty(); }
  void LogOut() override;
  void GraphRequest(std::string_view path, std::string_view method, GraphCallback done) override;
  std::string AppId() const override { return settings_.appId; }
  void Poll() override;

  // The redirect address of the login waiting for its callback (empty when none waits).
  std::string RedirectUri() const;
  // True while the one-shot listener is open.
  bool IsListening() const;

  // Base64url without padding, and the S256 challenge of a verifier.
  static std::string Base64Url(std::string_view bytes);
  static std::string CodeChallenge(std::string_view verifier);

 private:
  struct Pending;
  void PollListener();
  void FinishLogin(SocialLoginResult result);
  void ExchangeCode(const std::string& code);

  std::shared_ptr<SdkJournal> journal_;
  Settings settings_;
  bool initialized_ = false;
  std::string token_;
  std::unique_ptr<Pending> pending_;
  // Lets HTTP callbacks that outlive this object see that it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The social SDK the settings ask for: the OAuth sign-in when its settings are all present and
// valid, else the desktop provider with the local identity (PRINTER_IDLE_SOCIAL_USER_ID,
// PRINTER_IDLE_SOCIAL_USER_NAME) under the app id setting.
std::shared_ptr<SocialSdk> MakeSocialFromEnvironment(std::shared_ptr<SdkJournal> journal);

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
