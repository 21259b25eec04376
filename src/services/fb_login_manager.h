// The social login and the cloud copy of the permanent bonuses. Login links the save to one
// social account (FBID, FBName); once linked, only that account can sign in again on this save.
// Sync pushes the save's PermanentBonuses to the game's sync server, and a restore merges the
// server's copy back, each value only ever rising, so nothing the player earned is lost
// whichever device or request wins.
//
// Protocol: POST endpoint?gid=APP&uid=ID&c=DIGEST, "Content-Type: application/json", 15 s, the
// JSON array of {"name", "value"} as body; DIGEST = MD5 hex of body + "-" + ID + "-" + APP + "-"
// + the integrity text. Query values are percent-encoded; the digest is over the raw values,
// which is what the server decodes.
//
// Decisions of this implementation:
//  - Only a readable answer (a JSON object whose "save" is a list of entries with a text
//    "name" and a finite "value" >= 0, "changed" a boolean and "uid" a text when present) ends a
//    sync well. Anything else (a proxy page, a truncated or ill-typed body, NaN) fails it and
//    leaves the local list and the dirty flag alone, so the next trigger pushes again.
//  - The dirty flag clears only when every local value is known to the server: none above what
//    that request sent or what the server answered. A change made while a sync was in flight
//    therefore stays dirty, whatever order overlapping answers arrive in.
//  - A profile answer without a non-empty text "id" is an error (logged "Error Response:\n" +
//    reason, then the SDK logs out): linking it would let any account in under an empty uid.
//  - The integrity text is a secret setting: read at start, held in memory, never logged or
//    saved. With the switch on, a missing or bad setting keeps sync off with one warning naming
//    the setting; the endpoint must be https, or http to 127.0.0.1 only.
//
// Single instance (Instance(), and the economy's CloudSyncPort while it lives). Main thread; the
// HTTP and SDK callbacks run from their Poll, which this component calls every frame.
#pragma once

#include "economy/game_ports.h"
#include "economy/permanent_bonus.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using FBLoginCallback = std::function<void()>;
using SaveSyncCallback = std::function<void(bool success, bool changed)>;

// The server's reply.
struct SyncAnswer {
  std::vector<PermanentBonus> save;
  bool changed = false;
  std::optional<std::string> uid;

  // The answer in [text], or nothing when it is not a readable answer (see above). Duplicate
  // names keep the larger value.
  static std::optional<SyncAnswer> Parse(std::string_view text);
};

// The settings cloud sync needs. Names are those of the environment the app reads them from.
struct CloudSyncSettings {
  static constexpr const char* kSwitchName = "PRINTER_IDLE_CLOUD_SYNC";
  static constexpr const char* kEndpointName = "PRINTER_IDLE_SYNC_URL";
  static constexpr const char* kSecretName = "PRINTER_IDLE_SYNC_SECRET";
  static constexpr const char* kAppIdName = "PRINTER_IDLE_SOCIAL_APP_ID";
  static constexpr size_t kIntegrityTextLength = 25;

  bool UseCloudSync = false;  // the switch: when off no request is ever sent
  std::string SyncEndpoint;
  std::string IntegrityText;  // secret

  // Reads the switch ("1", "on", "true", "yes"), the endpoint and the integrity text from the
  // process environment.
  static CloudSyncSettings FromEnvironment();
  // True for an https address, or an http one whose host is 127.0.0.1.
  static bool IsAcceptableEndpoint(std::string_view url);
};

class FBLoginManager : public engine::Component, public CloudSyncPort {
 public:
  static constexpr double kSyncTimeoutSeconds = 15;
  static constexpr std::string_view kReadPermission = "public_profile";

  FBLoginManager();
  ~FBLoginManager() override;

  static FBLoginManager* Instance() { return _instance; }

  // Takes the settings: validates them and keeps sync on only when all are good. The app id is
  // the social SDK's (SocialSdk::AppId()).
  void Configure(CloudSyncSettings settings);
  bool IsSyncEnabled() const { return syncEnabled_; }

  void Login(FBLoginCallback callback) override;
  void Logout() override;
  bool IsPlayerSignedIn() const override;
  void SyncSave(bool restore, SaveSyncCallback callback) override;
  void AttemptSave(SaveSyncCallback callback) { SyncSave(false, std::move(callback)); }
  // A restore as the settings popup runs it: signed out, it logs in first; a login that does not
  // end signed in fails the restore.
  void Restore(SaveSyncCallback callback);
  void NetworkSync(std::string uri, std::string body, bool restore, SaveSyncCallback callback);
  static std::string GetMd5Hash(std::string_view input);

  // The body of a sync: the JSON array of the save's bonuses, in list order.
  static std::string BonusesJson(const std::vector<PermanentBonus>& bonuses);
  // The full request address for [body] under the linked account.
  std::string SyncUri(const std::string& body) const;

  // CloudSyncPort.
  void RequestSave() override { AttemptSave(nullptr); }
  // Sync is configured and switched on.
  bool Enabled() const override { return syncEnabled_; }
  // The linked account's id while the player is signed in, else empty.
  std::string UserId() const override;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  std::string_view TypeName() const override { return "FBLoginManager"; }

 private:
  engine::Routine SyncWhenGameIsReady();

  static FBLoginManager* _instance;
  CloudSyncSettings settings_;
  bool syncEnabled_ = false;
};
