/*
 * Signs the player in through the social SDK, links the account to the save and exchanges the
 * permanent bonuses with a sync server. Configure decides whether requests may go out; start-up,
 * application pause and RequestSave then lead to SyncSave, which builds the body and address and
 * hands them to NetworkSync. The callback there parses the answer, merges it on a restore and
 * recomputes the save's dirty flag. Update polls the HTTP client and the SDK, which delivers the
 * callbacks. They look the save up again, because it may have gone while they waited.
 */
#include "services/fb_login_manager.h"

#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "platform/crypto.h"
#include "platform/engine/log.h"
#include "platform/http_client.h"
#include "platform/social.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>

FBLoginManager* FBLoginManager::_instance = nullptr;

namespace {

IdleManagerBase* Manager() {
  return IdleManagerBase::Instance();
}

// Null both without a manager and with a manager that has no save. A non-null result therefore
// implies a manager, which SyncSave and NetworkSync rely on when they use Manager() unchecked.
IdleGameSaveBase* Save() {
  IdleManagerBase* manager = Manager();
  return manager != nullptr ? manager->GetSave() : nullptr;
}

void SaveGame() {
  if (IdleManagerBase* manager = Manager()) manager->SaveGame();
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A float the way the server should read it back: the shortest text that round-trips.
std::string FloatText(float value) {
  // JSON has no text for NaN or infinity, so they are replaced before formatting: NaN and minus
  // infinity become 0, plus infinity becomes FLT_MAX.
  if (std::isnan(value)) value = 0;
  if (std::isinf(value)) value = value > 0 ? FLT_MAX : 0;
  return fmt::format("{}", value);
}

// True when no value in [local] exceeds what [known] holds under its name.
bool ServerKnowsAll(const std::vector<PermanentBonus>& local,
                    const std::map<std::string, float>& known) {
  for (const PermanentBonus& bonus : local) {
    auto it = known.find(bonus.name);
    // A name the server does not hold counts as unknown whatever its value, even 0. An empty local
    // list passes.
    if (it == known.end() || bonus.value > it->second) return false;
  }
  return true;
}

// Keeps the larger value per name, so the order of the calls does not matter: 3 from one list and
// 5 from the other leave 5.
void RaiseInto(std::map<std::string, float>& known, const std::vector<PermanentBonus>& list) {
  for (const PermanentBonus& bonus : list) {
    auto [it, inserted] = known.emplace(bonus.name, bonus.value);
    if (!inserted && bonus.value > it->second) it->second = bonus.value;
  }
}

}  // namespace

// --- the answer ---

std::optional<SyncAnswer> SyncAnswer::Parse(std::string_view text) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto save = json.find("save");
  if (save == json.end() || !save->is_array()) return std::nullopt;
  SyncAnswer answer;
  std::map<std::string, size_t> index;
  for (const nlohmann::json& entry : *save) {
    if (!entry.is_object()) return std::nullopt;
    auto name = entry.find("name");
    auto value = entry.find("value");
    if (name == entry.end() || !name->is_string()) return std::nullopt;
    if (value == entry.end() || !value->is_number()) return std::nullopt;
    const double v = value->get<double>();
    // The range is checked on the double before the cast, as a value above FLT_MAX may not fit a
    // float. One bad value rejects the whole answer.
    if (!std::isfinite(v) || v < 0 || v > FLT_MAX) return std::nullopt;
    const std::string n = name->get<std::string>();
    // A nameless entry could only come from a faulty peer; the others are still good.
    if (n.empty()) continue;
    const float f = static_cast<float>(v);
    // Entries "a" with 2 and then "a" with 5 leave one entry of 5, at the place where the name
    // first appeared; in the reverse order the 2 is ignored.
    if (auto it = index.find(n); it != index.end()) {
      float& kept = answer.save[it->second].value;
      if (f > kept) kept = f;
    } else {
      index.emplace(n, answer.save.size());
      answer.save.emplace_back(n, f);
    }
  }
  if (auto changed = json.find("changed"); changed != json.end()) {
    if (!changed->is_boolean()) return std::nullopt;
    answer.changed = changed->get<bool>();
  }
  if (auto uid = json.find("uid"); uid != json.end() && !uid->is_null()) {
    if (!uid->is_string()) return std::nullopt;
    answer.uid = uid->get<std::string>();
  }
  return answer;
}

// --- settings ---

CloudSyncSettings CloudSyncSettings::FromEnvironment() {
  auto read = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
  };
  CloudSyncSettings settings;
  // Lower makes the switch ignore case, so "TRUE" and "On" both turn it on; surrounding blanks are
  // not trimmed.
  const std::string flag = Lower(read(kSwitchName));
  settings.UseCloudSync = flag == "1" || flag == "on" || flag == "true" || flag == "yes";
  settings.SyncEndpoint = read(kEndpointName);
  settings.IntegrityText = read(kSecretName);
  return settings;
}

bool CloudSyncSettings::IsAcceptableEndpoint(std::string_view url) {
  return platform::IsAcceptableServiceUrl(url);
}

// --- lifecycle ---

FBLoginManager::FBLoginManager() {
  _instance = this;
  CloudSyncPort::SetInstance(this);
}

// A manager created later has already taken _instance over, and the check keeps this destructor
// from clearing it.
FBLoginManager::~FBLoginManager() {
  CloudSyncPort::Clear(this);
  if (_instance == this) _instance = nullptr;
}

void FBLoginManager::Configure(CloudSyncSettings settings) {
  settings_ = std::move(settings);
  // Sync is off from here until every check below has passed, so a second Configure with bad
  // settings also turns off a sync that was on.
  syncEnabled_ = false;
  if (!settings_.UseCloudSync) return;
  const char* bad = nullptr;
  if (!CloudSyncSettings::IsAcceptableEndpoint(settings_.SyncEndpoint)) {
    bad = CloudSyncSettings::kEndpointName;
  } else if (platform::SocialSdk::Instance().AppId().empty()) {
    bad = CloudSyncSettings::kAppIdName;
  } else if (settings_.IntegrityText.size() != CloudSyncSettings::kIntegrityTextLength) {
    bad = CloudSyncSettings::kSecretName;
  }
  if (bad != nullptr) {
    // The value is never part of the message: one of them is a secret.
    engine::Log::Warning("Cloud sync stays off: the setting {} is missing or not valid", bad);
    settings_.IntegrityText.clear();
    return;
  }
  syncEnabled_ = true;
}

void FBLoginManager::Start() {
  StartRoutine(SyncWhenGameIsReady());
}

// Checks every 0.1 s until the game has started, since before that IsPlayerSignedIn answers false
// and SyncSave would end without a request.
engine::Routine FBLoginManager::SyncWhenGameIsReady() {
  while (!IdleManagerBase::IsGameInitialized()) co_await engine::RealSeconds(0.1);
  SyncSave(false, nullptr);
}

void FBLoginManager::Update() {
  platform::HttpClient::Instance().Poll();
  platform::SocialSdk::Instance().Poll();
}

void FBLoginManager::OnApplicationPause(bool /*paused*/) {
  SyncSave(false, nullptr);
}

// --- login ---

bool FBLoginManager::IsPlayerSignedIn() const {
  const IdleGameSaveBase* save = Save();
  return IdleManagerBase::IsGameInitialized() && save != nullptr && save->FBIDSignedIn;
}

std::string FBLoginManager::UserId() const {
  const IdleGameSaveBase* save = Save();
  return IsPlayerSignedIn() ? save->FBID.value_or("") : std::string();
}

// Signs in through the SDK, then either resumes an existing link or asks for the profile to make
// one. The callback carries no result: it runs after success, cancellation and error alike, so a
// caller has to test IsPlayerSignedIn afterwards, as Restore does.
void FBLoginManager::Login(FBLoginCallback callback) {
  platform::SocialSdk& sdk = platform::SocialSdk::Instance();
  sdk.LogInWithReadPermissions(
      {std::string(kReadPermission)},
      [callback = std::move(callback)](const platform::SocialLoginResult& result) {
        platform::SocialSdk& sdk = platform::SocialSdk::Instance();
        IdleGameSaveBase* save = Save();
        if (!sdk.IsLoggedIn() || save == nullptr) {
          if (callback) callback();
          return;
        }
        auto entry = result.resultEntries.find("user_id");
        const std::string id = entry != result.resultEntries.end() ? entry->second : "";
        const std::string linkedId = save->FBID.value_or("");
        const std::string linkedName = save->FBName.value_or("");
        // The linked account with a known name needs no profile request; an empty name goes on to
        // fetch it even for the same id.
        if (!id.empty() && id == linkedId && !linkedName.empty()) {
          save->FBIDSignedIn = true;
          save->PermanentSaveIsDirty = true;
          engine::Log::Info("FB reLogin : " + linkedName + " " + id);
          SaveGame();
          if (callback) callback();
          return;
        }
        sdk.GraphRequest(
            "/me?fields=name", "GET", [callback](const platform::SocialGraphResult& graph) {
              platform::SocialSdk& sdk = platform::SocialSdk::Instance();
              std::string error = graph.error;
              auto id = graph.result.find("id");
              if (error.empty() && sdk.IsLoggedIn() &&
                  (id == graph.result.end() || !id->is_string() ||
                   id->get<std::string>().empty())) {
                error = "the profile answer has no id";
              }
              IdleGameSaveBase* save = Save();
              if (!error.empty()) {
                engine::Log::Error("Error Response:\n" + error);
                sdk.LogOut();
              } else if (!sdk.IsLoggedIn() || save == nullptr) {
                engine::Log::Error("Login cancelled by Player");
              } else {
                // The id is a non-empty text here, because the check above turned any other case
                // into an error while logged in.
                const std::string profileId = id->get<std::string>();
                auto nameIt = graph.result.find("name");
                const std::string name = nameIt != graph.result.end() && nameIt->is_string()
                                             ? nameIt->get<std::string>()
                                             : std::string();
                // An unlinked save accepts any account and stores its id; a linked one accepts its
                // own id. With FBID "7", profile "7" signs in and refreshes the name, while "8"
                // gets the message and is logged out.
                if (save->FBID.value_or("").empty() || *save->FBID == profileId) {
                  save->FBIDSignedIn = true;
                  save->FBName = name;
                  save->FBID = profileId;
                  save->PermanentSaveIsDirty = true;
                  engine::Log::Info("FB Login : " + name + " " + profileId);
                  SaveGame();
                } else {
                  if (IdleHud* hud = IdleHud::Instance()) {
                    hud->ShowMessage("",
                                     "Your progress is linked to the social profile for " +
                                         save->FBName.value_or("") +
                                         ".\nYou cannot sign up to another account.",
                                     "Ok", "", Picture(), nullptr);
                  }
                  if (FBLoginManager* self = FBLoginManager::Instance()) self->Logout();
                }
              }
              if (callback) callback();
            });
      });
}

// Clears the signed-in flag but keeps FBID and FBName, so the link survives and another account is
// still refused at the next login.
void FBLoginManager::Logout() {
  platform::SocialSdk::Instance().LogOut();
  if (IdleGameSaveBase* save = Save()) save->FBIDSignedIn = false;
  SaveGame();
}

// --- sync ---

std::string FBLoginManager::GetMd5Hash(std::string_view input) {
  return platform::Crypto::Md5Hex(input);
}

// The text is put together by hand so that a value keeps the float's own shortest form: 0.1f gives
// 0.1, where going through a double would give 0.10000000149011612. An empty list gives "[]".
std::string FBLoginManager::BonusesJson(const std::vector<PermanentBonus>& bonuses) {
  std::string body = "[";
  for (size_t i = 0; i < bonuses.size(); ++i) {
    if (i > 0) body += ',';
    body += "{\"name\":";
    body += nlohmann::json(bonuses[i].name)
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body += ",\"value\":";
    body += FloatText(bonuses[i].value);
    body += '}';
  }
  body += ']';
  return body;
}

// The digest covers the exact bytes of [body], so the caller must post that same text unchanged.
std::string FBLoginManager::SyncUri(const std::string& body) const {
  const IdleGameSaveBase* save = Save();
  const std::string uid = save != nullptr ? save->FBID.value_or("") : "";
  const std::string appId = platform::SocialSdk::Instance().AppId();
  const std::string digest =
      GetMd5Hash(body + "-" + uid + "-" + appId + "-" + settings_.IntegrityText);
  // An endpoint that already carries a query, such as one ending in ?v=1, is continued with & and
  // not with a second question mark.
  const char separator = settings_.SyncEndpoint.find('?') == std::string::npos ? '?' : '&';
  return settings_.SyncEndpoint + separator + "gid=" + platform::PercentEncode(appId) +
         "&uid=" + platform::PercentEncode(uid) + "&c=" + digest;
}

// Decides whether a request is needed. Signed out or with sync off, the callback gets (false,
// false) at once; a clean save without a restore gets (true, false), since there is nothing to
// send; otherwise NetworkSync reports later.
void FBLoginManager::SyncSave(bool restore, SaveSyncCallback callback) {
  bool success = false;
  if (IsPlayerSignedIn() && syncEnabled_) {
    Manager()->RefreshPermanentBonuses();
    IdleGameSaveBase* save = Save();
    if (restore || save->PermanentSaveIsDirty) {
      std::string body = BonusesJson(save->PermanentBonuses);
      // The address is built before body is moved away, as its digest needs the text.
      std::string uri = SyncUri(body);
      NetworkSync(std::move(uri), std::move(body), restore, std::move(callback));
      return;
    }
    success = true;
  }
  if (callback) callback(success, false);
}

void FBLoginManager::Restore(SaveSyncCallback callback) {
  if (IsPlayerSignedIn()) {
    SyncSave(true, std::move(callback));
    return;
  }
  // The login ends later: the manager is looked up again then, as it may be gone.
  Login([callback = std::move(callback)]() mutable {
    FBLoginManager* self = Instance();
    if (self == nullptr || !self->IsPlayerSignedIn()) {
      if (callback) callback(false, false);
      return;
    }
    self->SyncSave(true, std::move(callback));
  });
}

void FBLoginManager::NetworkSync(std::string uri, std::string body, bool restore,
                                 SaveSyncCallback callback) {
  // What this request tells the server, to know afterwards whether the server holds it all.
  std::vector<PermanentBonus> sent;
  // Copied now, as the list may change before the answer arrives; SyncSave built the body from the
  // same list just before.
  if (const IdleGameSaveBase* save = Save()) sent = save->PermanentBonuses;
  platform::HttpClient::Instance().Post(
      std::move(uri), std::move(body), {{"Content-Type", "application/json"}}, kSyncTimeoutSeconds,
      [restore, sent = std::move(sent),
       callback = std::move(callback)](const platform::HttpResponse& response) {
        auto finish = [&](bool success, bool changed) {
          if (callback) callback(success, changed);
        };
        if (!response.ok) {
          engine::Log::Error(response.error);
          finish(false, false);
          return;
        }
        std::optional<SyncAnswer> answer = SyncAnswer::Parse(response.body);
        IdleGameSaveBase* save = Save();
        if (!answer || save == nullptr) {
          engine::Log::Error("Cloud sync: the server's answer is not readable");
          finish(false, false);
          return;
        }
        if (answer->uid) save->ServiceUserID = answer->uid;
        // An answer only ever clears the flag: an older answer arriving after a newer one
        // must not mark as unsent what the newer one confirmed.
        const bool wasDirty = save->PermanentSaveIsDirty;
        bool changed = false;
        if (restore) {
          // The copy shows whether the merge altered the list; an answer that alters nothing
          // reports no change and takes the plain SaveGame path below.
          const std::vector<PermanentBonus> before = save->PermanentBonuses;
          for (const PermanentBonus& bonus : answer->save)
            save->SetPermanentBonus(bonus.name, bonus.value);
          changed = save->PermanentBonuses != before;
        }
        std::map<std::string, float> known;
        RaiseInto(known, sent);
        RaiseInto(known, answer->save);
        // Tested after the merge, against the larger of what was sent and what was answered. If 3
        // was sent and the player reached 5 meanwhile, an answer of 3 leaves the flag set, as 5 >
        // 3; an answer of 6 clears it. A flag that was clear stays clear.
        save->PermanentSaveIsDirty = wasDirty && !ServerKnowsAll(save->PermanentBonuses, known);
        // A plain save uses the server's values for the flag but does not merge them into the
        // list.
        if (!restore) {
          SaveGame();
          engine::Log::Info("Save complete");
          finish(true, false);
          return;
        }
        if (changed) {
          Manager()->RestorePermanentBonuses();  // applies the fields and saves
        } else {
          SaveGame();
        }
        engine::Log::Info("Restore complete");
        finish(true, changed);
      });
}
