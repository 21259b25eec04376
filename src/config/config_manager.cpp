// The configuration component: the start step, the download routine, the ciphered cache and
// the choice of the player's panel.
#include "config/config_manager.h"

#include "base/utf8.h"
#include "config/auto_promo_schedule.h"
#include "config/config_cipher.h"
#include "economy/idle_manager_base.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/reachability.h"

#include <exception>

ConfigManager* ConfigManager::_instance = nullptr;

namespace {

constexpr std::string_view kNotSet = "NotSet";
constexpr std::string_view kDefaultCacheFile = "config.txt";

}  // namespace

ConfigManager::ConfigManager() = default;

ConfigManager::~ConfigManager() {
  if (_requestId != 0 && _client) _client->Abort(_requestId);
  ConfigurationPort::Clear(this);
  // A newer component may have taken the slot in its own Awake; it must not be cleared from under
  // it.
  if (_instance == this) _instance = nullptr;
  platform::DebugConsole::Instance().Unregister(this);
}

void ConfigManager::Awake() {
  _instance = this;
  ConfigurationPort::SetInstance(this);
  platform::DebugConsole::Instance().Register(
      this, "ChangePromoSeed",
      [](bool forcePromo) { AutoPromoSchedule::ChangePromoSeed(forcePromo); }, {"forcePromo"});
}

void ConfigManager::OnDestroy() {
  if (_requestId != 0 && _client) _client->Abort(_requestId);
  // Zeroes the id as well, so the destructor does not abort the same request a second time.
  ReleaseRequest();
}

// Sources in order of precedence: tables already loaded, the given text, the download, the cache.
// The branches that finish here set _isLoaded themselves; the download sets it at the end of its
// routine, some frames later.
void ConfigManager::Start() {
  if (UseLoadedConfiguration) {
    _isLoaded = true;
    return;
  }
  if (GivenConfiguration) {
    try {
      ParseConfig(Utf8Text(*GivenConfiguration));
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Failed parsing web config : ") + e.what());
    }
    _isLoaded = true;
    return;
  }
  IdleManagerBase* manager = IdleManagerBase::Instance();
  std::string url = ConfigUrlOverride ? *ConfigUrlOverride : manager ? manager->ConfigUrl : "";
  if (!url.empty() && platform::Reachability::Instance().IsReachable()) {
    StartRoutine(DownloadConfig(std::move(url)));
    return;
  }
  if (!TryLoadingFromCache()) engine::Log::Info("No configuration loaded");
  _isLoaded = true;
}

engine::Routine ConfigManager::DownloadConfig(std::string uri) {
  // Shared with the callback, which captures nothing else, so a late answer still writes to live
  // memory if this routine is already gone.
  auto response = std::make_shared<std::optional<platform::HttpResponse>>();
  bool timedOut = false;
  try {
    // An address ending in "?a=1" becomes "?a=1&cb=4711"; one without a query gets "?cb=4711".
    std::string address = uri + (uri.find('?') != std::string::npos ? "&" : "?") +
                          "cb=" + std::to_string(platform::Random::Shared().Range(0, 99999));
    _client = platform::ServiceSlot<platform::HttpClient>::Shared();
    _requestId = _client->Get(address, kDownloadTimeoutSeconds,
                              [response](const platform::HttpResponse& r) { *response = r; });
  } catch (const std::exception& e) {
    // The start must not wait for a request that was never sent.
    platform::HttpResponse failed;
    failed.error = e.what();
    *response = failed;
  }
  const double sentAt = GetWorld().Time().time;
  while (!*response) {
    co_await engine::EndOfFrame();
    _client->Poll();
    // Tested before the time limit, so an answer that arrives in the very frame the limit passes
    // is still used.
    if (*response) break;
    if (GetWorld().Time().time - sentAt > kDownloadTimeoutSeconds) {
      _client->Abort(_requestId);
      timedOut = true;
      break;
    }
  }

  if (timedOut || !(*response)->ok) {
    std::string reason = timedOut                     ? "Timeout Abortion"
                         : (*response)->error.empty() ? "Error unknown"
                                                      : (*response)->error;
    engine::Log::Error("Error loading config : " + reason);
    TryLoadingFromCache();
  } else {
    try {
      const std::string& body = (*response)->body;
      // The suffix is tested on uri, since the requested address ends in the cb number. Both
      // branches give clean UTF-8 text, so the cache holds the same form whether or not the
      // download was ciphered.
      std::string text = uri.ends_with(".bin") ? Decrypt(body) : Utf8Text(body);
      ParseConfig(text);
      // Comes after the parse, so a text that throws leaves the previous cache file in place.
      // SaveToCache catches its own failures, so a failed write does not send a good configuration
      // to the catch below.
      SaveToCache(text);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Failed parsing web config : ") + e.what());
      TryLoadingFromCache();
    }
  }
  // Set only once the tables have their last content, the cache fallback included, because readers
  // take them as final from here.
  _isLoaded = true;
  ReleaseRequest();
}

void ConfigManager::ReleaseRequest() {
  _requestId = 0;
  _client.reset();
}

std::string ConfigManager::CacheFileName() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return (manager ? manager->ConfigCacheFile : std::string(kDefaultCacheFile)) + "r";
}

// A missing file returns false without an error. Invalid cipher settings, a failed decryption and
// a failed parse all throw, and end in the catch as a logged false.
bool ConfigManager::TryLoadingFromCache() {
  try {
    platform::Files& files = platform::Files::Instance();
    std::string name = CacheFileName();
    if (!files.DataExists(name)) return false;
    engine::Log::Info("Loading config from cyphered cache");
    ParseConfig(Decrypt(files.ReadData(name)));
    return true;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return false;
  }
}

void ConfigManager::SaveToCache(const std::string& cfgText) {
  try {
    platform::Files::Instance().WriteData(CacheFileName(), Encrypt(cfgText));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

std::string ConfigManager::Decrypt(std::string_view data) {
  return Utf8Text(ConfigCipher::Decrypt(data));
}

std::string ConfigManager::Utf8Text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  // Only a starting size: a single bad byte turns into the three bytes of U+FFFD, so the text can
  // outgrow it.
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Moves i past the bytes it has read, which is what carries the loop forward here.
    base::AppendUtf8(text, base::DecodeUtf8(bytes, i));
  }
  return text;
}

std::string ConfigManager::Encrypt(std::string_view text) {
  return ConfigCipher::Encrypt(text);
}

std::string ConfigManager::DecidePanel(const std::string& previousPanel) {
  const std::string previous = PanelOverride ? *PanelOverride : previousPanel;
  // A panel that still exists is kept whatever its odds, so changing the odds does not move
  // existing players. With no panels at all the old name is returned as it is.
  if (GetPanel(previous) != nullptr || _panels.empty()) return previous;
  // A player whose panel has gone from the configuration gets the first panel without a draw; only
  // "NotSet" goes on to the draw.
  if (previous != kNotSet) return _panels.front()->Name;
  float sum = 0;
  for (const auto& panel : _panels) sum += panel->Odds;
  // With odds 1, 0 and 3 the sum is 4: a draw of 0.5 takes the first panel, 1.0 fails both 1 < 1
  // tests and takes the third, and 4.0 falls through to the loop below.
  float r = platform::Random::Shared().Range(0.0f, sum);
  float running = 0;
  for (const auto& panel : _panels) {
    running += panel->Odds;
    if (r < running) return panel->Name;
  }
  // Nothing below the sum: a draw of exactly the sum (both ends can be drawn), or all odds 0.
  // The last panel with odds takes it, so a panel at odds 0 never gets a new player while
  // another panel has odds.
  for (auto it = _panels.rbegin(); it != _panels.rend(); ++it)
    if ((*it)->Odds > 0) return (*it)->Name;
  return _panels.back()->Name;
}
