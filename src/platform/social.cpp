// The desktop social provider and the scripted double. Both answer asynchronously, from Poll(),
// as the real SDK does, so callers that assume a synchronous answer fail in tests too.
#include "platform/social.h"

namespace platform {

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::shared_ptr<SocialSdk> SocialSdk::MakeDefault() {
  return std::make_shared<DesktopSocial>(std::make_shared<SdkJournal>(ServiceSlot<Files>::Shared()),
                                         DesktopSocial::Identity{});
}

void QueuedSocialSdk::Poll() {
  // Callbacks may start new calls; those wait for the next Poll.
  std::vector<std::function<void()>> ready;
  ready.swap(pending_);
  for (auto& callback : ready) callback();
}

void DesktopSocial::Initialize(InitCallback done) {
  journal_->Append("social", "Initialize");
  Defer([this, done = std::move(done)] {
    initialized_ = true;
    if (done) done();
  });
}

void DesktopSocial::ActivateApp() {
  journal_->Append("social", "ActivateApp");
}

void DesktopSocial::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                const EventParameters& parameters) {
  nlohmann::json fields = {{"name", name}, {"parameters", ToJson(parameters)}};
  if (valueToSum) fields["valueToSum"] = *valueToSum;
  journal_->Append("social", "LogAppEvent", std::move(fields));
}

void DesktopSocial::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                             LoginCallback done) {
  journal_->Append("social", "LogInWithReadPermissions", {{"permissions", permissions}});
  Defer([this, done = std::move(done)] {
    SocialLoginResult result;
    if (identity_.userId.empty()) {
      result.error = "No local identity configured for the social login";
    } else {
      loggedIn_ = true;
      result.resultEntries["user_id"] = identity_.userId;
    }
    if (done) done(result);
  });
}

void DesktopSocial::LogOut() {
  loggedIn_ = false;
  journal_->Append("social", "LogOut");
}

void DesktopSocial::GraphRequest(std::string_view path, std::string_view method,
                                 GraphCallback done) {
  journal_->Append("social", "GraphRequest", {{"path", path}, {"method", method}});
  Defer([this, path = std::string(path), done = std::move(done)] {
    SocialGraphResult result;
    if (!loggedIn_) {
      result.error = "Not logged in";
    } else if (path.rfind("/me", 0) == 0) {
      result.result = {{"id", identity_.userId}, {"name", identity_.userName}};
    } else {
      result.error = "Unsupported graph path " + path;
    }
    if (done) done(result);
  });
}

void ScriptedSocial::Initialize(InitCallback done) {
  Defer([this, done = std::move(done)] {
    initialized = true;
    if (done) done();
  });
}

void ScriptedSocial::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              LoginCallback done) {
  loginPermissions.push_back(permissions);
  Defer([this, done = std::move(done)] {
    if (loginAnswer.resultEntries.count("user_id")) loggedIn = true;
    if (done) done(loginAnswer);
  });
}

void ScriptedSocial::GraphRequest(std::string_view path, std::string_view, GraphCallback done) {
  graphPaths.emplace_back(path);
  Defer([this, done = std::move(done)] {
    if (done) done(graphAnswer);
  });
}

}  // namespace platform
