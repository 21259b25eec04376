// The live configuration: the parsed tables (one configuration per process, static), the
// parser of the configuration text, the application of a panel, and the component that brings
// the text into the game at every start (download with a cache-busting query and an 8-second
// limit in game time, else the ciphered cache) and raises IsLoaded in every outcome.
//
// Invariants: ParseConfig replaces every table (panels, sets, the global set and the aliases);
// nothing but aliases takes effect while parsing. IsLoaded becomes true once per component and
// is never lowered; the tables are final from then on. The cache holds the last text that
// parsed: a text that fails to parse is never written.
//
// Decisions of this implementation, where the rules leave room:
//  - A set line inside the block of the set it names is refused with "Config Set [NAME]
//    includes itself"; applying it could never end.
//  - An inclusion that would nest sets deeper than kMaxSetDepth, or make one section stand for
//    more than kMaxSectionItems items once flattened, is refused ("Config Set [NAME] nests too
//    deeply" / "Config Set [NAME] makes its section too large"), so a hostile text that
//    includes each set twice in the next cannot make applying or dumping it endless.
//  - A script block still open at the end of the text is dropped with "Unclosed script block"
//    reported on its #script line.
//  - A version text that does not parse ends the parse with ConfigParseError
//    "CFG> Line N : Invalid version [TEXT]".
//  - DecidePanel: a draw of exactly the odds' sum (both ends can be drawn) goes to the last
//    panel with odds above 0, not to the last panel, so a panel at odds 0 never gets a new
//    player while another has odds; with every panel at odds 0 the last panel is chosen.
//  - Comments are removed by a scanner that replaces exactly what the four comment patterns
//    (CommentPattern) match; the pattern engine needs stack for every character of a string
//    literal and gives up after a few thousand, so it only settles the rare unterminated string.
//  - Downloaded, cached and given texts are read as UTF-8: a byte-order mark is skipped and
//    bytes that are not UTF-8 become U+FFFD.
//  - The cipher's key and IV come from ConfigCipher (build settings, environment override).
//  - When the game scene is reloaded during a run, the new component takes the configuration
//    already loaded (UseLoadedConfiguration) instead of downloading again.
#pragma once

#include "config/config_item.h"
#include "config/config_panel.h"
#include "config/config_set.h"
#include "economy/game_ports.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/http_client.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failure that ends a parse (a version text that is not a version).
class ConfigParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConfigManager : public engine::Component, public ConfigurationPort {
 public:
  static constexpr double kDownloadTimeoutSeconds = 8;
  static constexpr int kMaxSetDepth = 1000;
  static constexpr size_t kMaxSectionItems = 100000;

  ConfigManager();
  ~ConfigManager() override;
  std::string_view TypeName() const override { return "ConfigManager"; }
  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

  static ConfigManager* Instance() { return _instance; }

  // --- The parsed configuration (static tables) ---
  static void ParseConfig(const std::string& config);
  // [text] without its comments: block comments go, line comments leave their line end, and
  // string literals (regular and verbatim) are kept whole, so comment markers inside them stay.
  // The same as replacing the matches of CommentPattern() (single-line option) left to right.
  static std::string RemoveComments(const std::string& text);
  // The block comment, line comment, string and verbatim string patterns joined with "|".
  static std::string CommentPattern();
  // "1.2.3" → 1.0203: each part (split at "." and ",") capped at 99, weighted by 0.01 per
  // position. Throws ConfigParseError for a part that is not a 32-bit integer.
  static double ParseVersion(const std::string& v);
  static void ParseError(const std::string& msg, const std::string& line, int lineIdx);
  static void AddConfig(ConfigPanel* currentPanel, ConfigSet* currentSet, ConfigItemPtr patch);
  static ConfigPanel* GetPanel(const std::string& id);
  // The dump text of the global set, then of every panel ([allPanels]) or of the save's panel.
  static std::string DumpConfigText(bool allPanels, bool expandPatches = false);
  // Logs DumpConfigText as information.
  static void DumpConfig(bool allPanels);
  // Applies the global set, then the first panel named [aBTestPanel] (none for an unknown name
  // or "NotSet"), then forgets the named scripts. The component's ApplyPanel calls this.
  static void ApplyConfiguredPanel(const std::string& aBTestPanel);

  static const std::vector<std::shared_ptr<ConfigPanel>>& Panels() { return _panels; }
  static const std::map<std::string, std::shared_ptr<ConfigSet>>& ConfigSets() {
    return _configSets;
  }
  static const ConfigSet& GlobalSet() { return *_globalSet; }

  // The platform word and application version the panel and set filters compare with. By
  // default the app's (AppInfo); the config command sets them from its options.
  static void SetFilterTarget(std::optional<std::string> platformWord,
                              std::optional<std::string> appVersion);

  // --- Delivery ---
  bool IsLoaded() const override { return _isLoaded; }
  std::string DecidePanel(const std::string& previousPanel) override;
  void ApplyPanel(const std::string& panel) override { ApplyConfiguredPanel(panel); }
  void Dump(bool allPanels) override { DumpConfig(allPanels); }

  bool TryLoadingFromCache();
  void SaveToCache(const std::string& cfgText);
  static std::string Decrypt(std::string_view data);
  // [bytes] read as UTF-8 text: a byte-order mark is skipped and what is not UTF-8 becomes
  // U+FFFD, so the parser only ever sees valid text.
  static std::string Utf8Text(std::string_view bytes);
  static std::string Encrypt(std::string_view text);
  // The cache file's name inside the data directory: ConfigCacheFile followed by "r".
  static std::string CacheFileName();
  // True while the download is waiting for its answer.
  bool IsDownloading() const { return _requestId != 0; }

  // Options set by whoever creates the component, before its first frame.
  // A text used as if it had just been downloaded; the cache is neither read nor written.
  std::optional<std::string> GivenConfiguration;
  // Replaces the manager's ConfigUrl.
  std::optional<std::string> ConfigUrlOverride;
  // The panel the save is taken to hold when the panel is decided.
  std::optional<std::string> PanelOverride;
  // Take the tables parsed earlier in this run instead of loading again.
  bool UseLoadedConfiguration = false;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine DownloadConfig(std::string uri);
  void ReleaseRequest();

  bool _isLoaded = false;
  platform::HttpClient::Id _requestId = 0;
  std::shared_ptr<platform::HttpClient> _client;

  static ConfigManager* _instance;
  static std::vector<std::shared_ptr<ConfigPanel>> _panels;
  static std::map<std::string, std::shared_ptr<ConfigSet>> _configSets;
  static std::shared_ptr<ConfigSet> _globalSet;
};
