// Cloud sync of the permanent bonuses against the real sync server binary on 127.0.0.1 (and a
// fake server for the replies a broken proxy or server could send): what is sent when, merging
// by the larger value, failures that keep the change for the next push, overlapping syncs, ids
// that need encoding, and a server killed between two syncs.
#include "services/fb_login_manager.h"

#include "economy/economy_test_support.h"
#include "platform/engine/world.h"
#include "platform/http_client.h"
#include "platform/social.h"
#include "services/local_http_server.h"
#include "services/sync_server_process.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using platform::ScopedService;

// Both flags of a sync callback. The tests hold it in an optional, so an empty value means the
// callback has not run yet, which is different from a sync that failed.
struct SyncResult {
  bool success = false;
  bool changed = false;
};

// A server that answers every POST with a fixed status and body, and counts the requests.
class FakeAnswerServer {
 public:
  // The handler reads status and body when a request arrives, so a test can change them between
  // two syncs without a restart. Only the counter is atomic: change the other two while no request
  // is in flight.
  FakeAnswerServer() {
    server_.Routes().Post(R"(/.*)", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = status;
      res.set_content(body, "application/json");
    });
    // One request per connection: with connections kept alive each answer here came about a
    // quarter of a second late, which made the table of bad answers take seconds.
    server_.Routes().set_keep_alive_max_count(1);
    // Started last, so the route and the connection limit are in place before the first request
    // can arrive.
    server_.Start();
  }
  std::string Url() const { return server_.Url("/sync"); }

  std::atomic<int> requests{0};
  int status = 200;
  std::string body;

 private:
  // Declared last and so destroyed first: the handler uses the members above through its captured
  // pointer, and they must outlive it.
  LocalHttpServer server_;
};

// Starts each test with a signed-in player, an enabled sync and a running server process. Tests
// then change the save directly and drive the HTTP client by hand, so nothing is answered from the
// network until Await polls.
class CloudSyncTest : public ManagerFixture {
 protected:
  // The order matters: the app id has to be set before UseEndpoint, because Configure keeps sync
  // off when it is empty, and the assertion in UseEndpoint would then fail.
  CloudSyncTest() {
    social->appId = "printer-idle-test";
    Boot();
    sync = world.CreateObject("FBLoginManager")->AddComponent<FBLoginManager>();
    SignIn("player-1", "Ann");
    UseEndpoint(server.Url());
  }

  // Writes the identity straight into the save and leaves the social SDK out of it, so a test can
  // switch players between two syncs without a login answer.
  void SignIn(const std::string& id, const std::string& name) {
    manager->Save->FBIDSignedIn = true;
    manager->Save->FBID = id;
    manager->Save->FBName = name;
  }
  // The default text is the one the server process checks digests with. Passing another leaves
  // sync enabled on the client, but the server then refuses the request.
  void UseEndpoint(const std::string& url, const std::string& secret = SyncServerProcess::kSecret) {
    CloudSyncSettings settings;
    settings.UseCloudSync = true;
    settings.SyncEndpoint = url;
    settings.IntegrityText = secret;
    sync->Configure(settings);
    ASSERT_TRUE(sync->IsSyncEnabled());
  }

  // Runs the HTTP client until [done] holds (a few seconds at most).
  bool Await(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Waiting only saves idle spinning; the callbacks that make the condition true run from
      // Poll, on the test's own thread, so the tests need no locks around their results.
      http->WaitForActivity(10);
      http->Poll();
    }
    // Evaluated once more, so an answer delivered by the last Poll counts even if the deadline
    // passed meanwhile.
    return done();
  }
  // Returns the callback's flags, or an empty optional if no answer came in time. It uses EXPECT
  // because a function that returns a value cannot contain a fatal ASSERT. If SyncSave answers at
  // once, Await sees the result and does not poll.
  std::optional<SyncResult> Sync(bool restore) {
    std::optional<SyncResult> result;
    sync->SyncSave(restore, [&](bool ok, bool changed) { result = SyncResult{ok, changed}; });
    EXPECT_TRUE(Await([&] { return result.has_value(); }));
    return result;
  }
  float Bonus(const std::string& name) { return manager->Save->GetPermanentBonusValue(name); }
  // True while the save holds a change that no successful push has covered yet.
  bool Dirty() const { return manager->Save->PermanentSaveIsDirty; }

  // Raises [name] on the server alone, as another device of the same player would.
  void RaiseOnServer(const std::string& name, float value) {
    // Builds the request by hand with the same body text and digest as the client, but bypasses
    // SyncSave, so the local bonuses and the dirty flag stay as they were.
    const std::string body = FBLoginManager::BonusesJson({{name, value}});
    const std::string uid = manager->Save->FBID.value_or("");
    // The digest is taken over the raw ids, joined by dashes; only the query below carries them
    // percent-encoded. Hashing the encoded form would give a mismatch for ids with special
    // characters.
    const std::string digest = FBLoginManager::GetMd5Hash(body + "-" + uid + "-" + social->appId +
                                                          "-" + SyncServerProcess::kSecret);
    std::optional<platform::HttpResponse> response;
    http->Post(server.Url() + "?gid=" + platform::PercentEncode(social->appId) +
                   "&uid=" + platform::PercentEncode(uid) + "&c=" + digest,
               body, {{"Content-Type", "application/json"}}, 15,
               [&](const platform::HttpResponse& r) { response = r; });
    ASSERT_TRUE(Await([&] { return response.has_value(); }));
    ASSERT_TRUE(response->ok) << response->error << " " << response->body;
  }

  // Members are destroyed in reverse order: the world with its components goes first, while the
  // HTTP and social services still exist, and the server process goes last.
  SyncServerProcess server;
  ScopedService<platform::HttpClient> httpSlot{std::make_shared<platform::CurlHttpClient>()};
  ScopedService<platform::SocialSdk> socialSlot{std::make_shared<platform::ScriptedSocial>()};
  // These raw pointers are taken from the slots above, so they must stay declared after them and
  // are valid only as long as the slots.
  platform::HttpClient* http = &*httpSlot;
  platform::ScriptedSocial* social = static_cast<platform::ScriptedSocial*>(&*socialSlot);
  engine::World world;
  // Owned by the world's object, not by the fixture.
  FBLoginManager* sync = nullptr;
};

TEST_F(CloudSyncTest, SignedOutOrSwitchedOffAnswersAtOnceAndSendsNothing) {
  struct Case {
    const char* name;
    bool signedIn;
    bool switchOn;
  };
  // Each case breaks one condition and leaves the other intact, so neither check can hide behind
  // the other.
  for (Case c : {Case{"signed out", false, true}, Case{"switch off", true, false}}) {
    manager->Save->FBIDSignedIn = c.signedIn;
    CloudSyncSettings settings;
    settings.UseCloudSync = c.switchOn;
    settings.SyncEndpoint = server.Url();
    settings.IntegrityText = SyncServerProcess::kSecret;
    sync->Configure(settings);
    for (bool restore : {false, true}) {
      std::optional<SyncResult> result;
      sync->SyncSave(restore, [&](bool ok, bool changed) { result = SyncResult{ok, changed}; });
      // Nothing has polled the client here, so the callback must have run inside SyncSave itself.
      ASSERT_TRUE(result) << c.name << ": not answered at once";
      EXPECT_FALSE(result->success) << c.name;
      EXPECT_FALSE(result->changed) << c.name;
      EXPECT_EQ(http->Pending(), 0u) << c.name << ": a request was sent";
    }
  }
}

TEST_F(CloudSyncTest, APushStoresTheBonusesAndACleanSaveAnswersAtOnce) {
  // Only the field is set. The push has to turn it into the bonus named Prestige by itself, which
  // the restore at the end confirms.
  manager->Save->PrestigeMultiplier = 3.5f;
  auto pushed = Sync(false);
  ASSERT_TRUE(pushed);
  EXPECT_TRUE(pushed->success);
  // The server had nothing larger to give back, so a successful push reports no change to the
  // local values.
  EXPECT_FALSE(pushed->changed);
  EXPECT_FALSE(Dirty());
  ASSERT_TRUE(manager->Save->ServiceUserID.has_value());
  EXPECT_EQ(manager->Save->ServiceUserID->size(), 32u);
  // The cleared flag must reach the stored save too; otherwise the next start would push the same
  // list again.
  EXPECT_NE(ReadSave().find("\"PermanentSaveIsDirty\":false"), std::string::npos);

  // Clean: answered at once, nothing sent.
  std::optional<SyncResult> clean;
  // Called directly instead of through the Sync helper, which would also accept an answer that
  // arrives later from the network.
  sync->SyncSave(false, [&](bool ok, bool changed) { clean = SyncResult{ok, changed}; });
  ASSERT_TRUE(clean);
  EXPECT_TRUE(clean->success);
  EXPECT_FALSE(clean->changed);
  EXPECT_EQ(http->Pending(), 0u);

  // A new device of the same player gets the pushed values back.
  manager->Save->PermanentBonuses.clear();
  // Both the list and the field go back, since a multiplier left at 3.5 would make the restore
  // find nothing to raise.
  manager->Save->PrestigeMultiplier = 1;
  auto restored = Sync(true);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->success);
  EXPECT_TRUE(restored->changed);
  EXPECT_FLOAT_EQ(Bonus("Prestige"), 3.5f);
  EXPECT_FLOAT_EQ(manager->Save->PrestigeMultiplier, 3.5f);  // applied to the game
}

TEST_F(CloudSyncTest, ARestoreRaisesAndAddsThenHasNothingMore) {
  // Pushes the starting values first, so the save is clean and the server already knows Prestige
  // as 1 before the other device's values arrive.
  ASSERT_TRUE(Sync(false)->success);
  RaiseOnServer("OpenHours", 8);
  RaiseOnServer("PrestigeCount", 2);
  RaiseOnServer("ServerOnly", 1.25f);
  RaiseOnServer("Prestige", 0.5f);  // lower than the local 1: ignored on both sides

  engine::LogCapture capture;
  auto restored = Sync(true);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->success);
  EXPECT_TRUE(restored->changed);
  EXPECT_FLOAT_EQ(Bonus("OpenHours"), 8);
  EXPECT_FLOAT_EQ(Bonus("ServerOnly"), 1.25f);
  EXPECT_FLOAT_EQ(Bonus("Prestige"), 1);
  EXPECT_FLOAT_EQ(manager->Save->OpenHours, 8);
  EXPECT_EQ(manager->Save->PrestigeCount, 2);
  // Values taken over from the server are already known there, so a restore must not mark them as
  // a change to push.
  EXPECT_FALSE(Dirty());
  EXPECT_TRUE(capture.Contains("Restore complete"));

  // Both sides now hold the same larger values, so the second merge succeeds without a change.
  auto again = Sync(true);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->success);
  EXPECT_FALSE(again->changed);  // "Nothing more to restore."
}

TEST_F(CloudSyncTest, FailedOrUnreadableAnswersKeepTheChangeForTheNextPush) {
  FakeAnswerServer fake;
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // The 500 row has a well-formed body, so the status alone must fail it. Several later rows carry
  // 9 for OpenHours next to one defect: if an answer were applied in part before being refused,
  // the comparison of the bonuses would show it.
  const Case cases[] = {
      {"server error", 500, R"({"save":[],"changed":false,"uid":"x"})"},
      {"refused digest", 403, R"({"error":"bad digest"})"},
      {"proxy page", 200, "<html><body>Gateway</body></html>"},
      {"truncated", 200, R"({"save":[{"name":"OpenHours","value":9)"},
      {"save not a list", 200, R"({"save":{"OpenHours":9},"changed":true,"uid":"x"})"},
      {"value as text", 200, R"({"save":[{"name":"OpenHours","value":"9"}],"uid":"x"})"},
      {"name missing", 200, R"({"save":[{"value":9}],"uid":"x"})"},
      {"negative", 200, R"({"save":[{"name":"OpenHours","value":-1}],"uid":"x"})"},
      {"NaN", 200, R"({"save":[{"name":"OpenHours","value":NaN}],"uid":"x"})"},
      {"too large for a float", 200, R"({"save":[{"name":"OpenHours","value":1e300}],"uid":"x"})"},
      {"uid a number", 200, R"({"save":[{"name":"OpenHours","value":9}],"uid":7})"},
  };
  UseEndpoint(fake.Url());
  for (const Case& c : cases) {
    fake.status = c.status;
    fake.body = c.body;
    // Set by hand so that each row starts with something to send, whatever the row before it did.
    manager->Save->PermanentSaveIsDirty = true;
    const auto before = manager->Save->PermanentBonuses;
    const auto uidBefore = manager->Save->ServiceUserID;
    for (bool restore : {false, true}) {
      // Counting from here shows that a failed push is sent again: the second pass, with restore
      // set, must reach the server just like the first.
      const int sent = fake.requests;
      auto result = Sync(restore);
      ASSERT_TRUE(result) << c.name;
      EXPECT_FALSE(result->success) << c.name << " restore=" << restore;
      EXPECT_FALSE(result->changed) << c.name;
      EXPECT_EQ(fake.requests, sent + 1) << c.name << ": the dirty save was not pushed again";
      EXPECT_TRUE(Dirty()) << c.name;
      EXPECT_EQ(manager->Save->PermanentBonuses, before) << c.name;
      // The service's user id belongs to the same all-or-nothing rule: a refused answer may not
      // replace it.
      EXPECT_EQ(manager->Save->ServiceUserID, uidBefore) << c.name;
    }
  }
  // Nothing listening: the transport fails the same way.
  fake.requests = 0;
  UseEndpoint("http://127.0.0.1:1/sync");
  auto refused = Sync(false);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success);
  EXPECT_TRUE(Dirty());

  // Back on the real server the kept change goes out.
  UseEndpoint(server.Url());
  // The flag survived all the failures above, so this call has something to push and is not
  // answered as clean.
  EXPECT_TRUE(Sync(false)->success);
  EXPECT_FALSE(Dirty());
}

TEST_F(CloudSyncTest, AWrongIntegrityTextIsRefusedByTheServer) {
  // Long enough to pass the client's own check, so the refusal comes from the server, which
  // computes a different digest from the same body and ids.
  UseEndpoint(server.Url(), "another-integrity-text-25");
  auto result = Sync(false);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->success);
  EXPECT_TRUE(Dirty());
  EXPECT_NE(server.Log().find("-> 403 bad digest"), std::string::npos) << server.Log();
  // Neither the client's text nor the server's own may show up in the log, not even when the
  // digest is refused.
  EXPECT_EQ(server.Log().find("another-integrity"), std::string::npos);
  EXPECT_EQ(server.Log().find(SyncServerProcess::kSecret), std::string::npos);
}

TEST_F(CloudSyncTest, AChangeMadeWhileASyncIsInFlightStaysDirty) {
  std::vector<SyncResult> results;
  auto record = [&](bool ok, bool changed) { results.push_back({ok, changed}); };
  // The body is fixed at this call, while the callback has to wait for a Poll in Await. The lines
  // up to there therefore run with the request in flight.
  sync->SyncSave(false, record);  // sends the current list
  manager->Save->OpenHours = 12;  // a change before the first answer arrived
  // Brings the new field value into the bonus list now, so the answer to the older list meets a
  // newer one.
  manager->Save->RefreshPermanentBonuses();
  ASSERT_TRUE(Await([&] { return results.size() == 1; }));
  EXPECT_TRUE(results[0].success);
  EXPECT_TRUE(Dirty()) << "the change made in flight was marked as sent";

  // Two overlapping syncs, whatever their order: the flag ends clean only with the change sent.
  sync->SyncSave(false, record);
  // This time the list is not refreshed by hand; the second SyncSave must pick up 14 itself.
  manager->Save->OpenHours = 14;
  sync->SyncSave(false, record);
  ASSERT_TRUE(Await([&] { return results.size() == 3; }));
  EXPECT_TRUE(results[1].success && results[2].success);
  EXPECT_FALSE(Dirty());

  manager->Save->PermanentBonuses.clear();
  ASSERT_TRUE(Sync(true)->success);
  EXPECT_FLOAT_EQ(Bonus("OpenHours"), 14);
}

TEST_F(CloudSyncTest, IdsThatNeedEncodingStayOneValue) {
  // Unencoded, the ampersand would end the value at "a" and start a second uid parameter, and the
  // hash sign would cut off the rest of the query, including the digest.
  SignIn("a&uid=b c#d", "Eve");
  manager->Save->OpenHours = 6;
  ASSERT_TRUE(Sync(false)->success) << server.Log();
  EXPECT_NE(server.Log().find("uid=\"a&uid=b c#d\" -> 200"), std::string::npos) << server.Log();

  // The plain "a" player is someone else and has nothing of it.
  SignIn("a", "Al");
  manager->Save->PermanentBonuses.clear();
  // Lower than the other player's 6, so a mix-up of the two ids would raise it and fail the next
  // check.
  manager->Save->OpenHours = 2;
  ASSERT_TRUE(Sync(true)->success);
  EXPECT_FLOAT_EQ(Bonus("OpenHours"), 2);

  SignIn("a&uid=b c#d", "Eve");
  manager->Save->PermanentBonuses.clear();
  // The field still holds 2 from the other player, so the 6 below can only come from the server.
  ASSERT_TRUE(Sync(true)->success);
  EXPECT_FLOAT_EQ(Bonus("OpenHours"), 6);
}

TEST_F(CloudSyncTest, AServerKilledBetweenSyncsLosesNoAcknowledgedValue) {
  manager->Save->PrestigeMultiplier = 4.25f;
  manager->Save->PrestigeCount = 3;
  ASSERT_TRUE(Sync(false)->success);
  // Killed right after the success answer, with no orderly shutdown: a value must be stored before
  // it is acknowledged to survive this.
  server.Kill();
  server.Start();
  UseEndpoint(server.Url());

  manager->Save->PermanentBonuses.clear();
  manager->Save->PrestigeMultiplier = 1;
  // Both values are lowered below what was pushed, since the merge keeps the larger one and would
  // otherwise have nothing to restore.
  manager->Save->PrestigeCount = 0;
  auto restored = Sync(true);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->success);
  EXPECT_TRUE(restored->changed);
  EXPECT_FLOAT_EQ(Bonus("Prestige"), 4.25f);
  EXPECT_EQ(manager->Save->PrestigeCount, 3);
}

TEST_F(CloudSyncTest, TheRequestCarriesTheDigestOfBodyIdAndAppId) {
  const std::string body = FBLoginManager::BonusesJson({{"Prestige", 2.2f}, {"N\"o", 1}});
  // The exact text matters because the digest covers it: 2.2f is written as 2.2 and not with its
  // full binary expansion, a whole number has no decimal point, and a quote inside a name is
  // escaped.
  EXPECT_EQ(body, R"([{"name":"Prestige","value":2.2},{"name":"N\"o","value":1}])");
  const std::string uri = sync->SyncUri(body);
  const std::string digest = FBLoginManager::GetMd5Hash(body + "-player-1-printer-idle-test-" +
                                                        SyncServerProcess::kSecret);
  EXPECT_EQ(uri, server.Url() + "?gid=printer-idle-test&uid=player-1&c=" + digest);
  // Any byte of body, social id or app id changes it.
  const std::string base = uri.substr(uri.size() - 32);
  // The digest is the last 32 characters. The same offset works for each variant because the body
  // is not part of the address and the changed ids keep their length, as in player-2 for player-1.
  EXPECT_NE(sync->SyncUri(body + " ").substr(uri.size() - 32), base);
  SignIn("player-2", "Bo");
  EXPECT_NE(sync->SyncUri(body).substr(uri.size() - 32), base);
  // Back to the first player, so that the app id is the only difference in the last comparison.
  SignIn("player-1", "Ann");
  social->appId = "printer-idle-tesu";
  EXPECT_NE(sync->SyncUri(body).substr(uri.size() - 32), base);
  EXPECT_EQ(FBLoginManager::GetMd5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(CloudSyncTest, ABadSettingKeepsSyncOffWithOneWarningNamingIt) {
  struct Case {
    std::string endpoint, secret, appId, named;
  };
  const std::string secret = SyncServerProcess::kSecret;
  // Each row spoils one setting and names the one the warning must mention. Plain http is refused
  // for a remote host, and 127.0.0.1.example.com shows that the whole host has to match: comparing
  // only the beginning would take it for loopback.
  const Case cases[] = {
      {"", secret, "app", CloudSyncSettings::kEndpointName},
      {"http://example.com/sync", secret, "app", CloudSyncSettings::kEndpointName},
      {"http://127.0.0.1.example.com/sync", secret, "app", CloudSyncSettings::kEndpointName},
      {"ftp://127.0.0.1/sync", secret, "app", CloudSyncSettings::kEndpointName},
      {"https://sync.invalid/a b", secret, "app", CloudSyncSettings::kEndpointName},
      {"https://sync.invalid/s", "", "app", CloudSyncSettings::kSecretName},
      {"https://sync.invalid/s", "short-secret", "app", CloudSyncSettings::kSecretName},
      {"https://sync.invalid/s", secret, "", CloudSyncSettings::kAppIdName},
  };
  for (const Case& c : cases) {
    social->appId = c.appId;
    // A new capture for each row, so the count below covers this Configure call alone.
    engine::LogCapture capture;
    CloudSyncSettings settings;
    settings.UseCloudSync = true;
    settings.SyncEndpoint = c.endpoint;
    settings.IntegrityText = c.secret;
    sync->Configure(settings);
    EXPECT_FALSE(sync->IsSyncEnabled()) << c.endpoint;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.endpoint;
    EXPECT_NE(capture.Texts()[0].find(c.named), std::string::npos) << capture.Texts()[0];
    // An empty text is found in any string at position 0, so the check for a leaked text would
    // fail for that row without this condition.
    if (!c.secret.empty()) {
      EXPECT_EQ(capture.Texts()[0].find(c.secret), std::string::npos);
    }
  }
  social->appId = "app";
  CloudSyncSettings local;
  local.UseCloudSync = true;
  local.SyncEndpoint = "https://sync.invalid/s";
  local.IntegrityText = secret;
  engine::LogCapture capture;
  sync->Configure(local);
  EXPECT_TRUE(sync->IsSyncEnabled());
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(CloudSyncTest, ItSyncsOnceTheGameIsReadyAndOnPauseAndResume) {
  manager->Save->PermanentSaveIsDirty = true;
  world.Tick(0.05);  // the start routine checks every 0.1 s; the game is already initialised
  // Together with the tick before it this makes 0.15 s, past the routine's first check.
  world.Tick(0.1);
  ASSERT_TRUE(Await([&] { return !Dirty(); })) << "no push after the start";
  for (bool paused : {true, false}) {
    manager->Save->OpenHours += 1;
    sync->OnApplicationPause(paused);
    EXPECT_TRUE(Await([&] { return !Dirty(); })) << "paused=" << paused;
  }
  // The component registers itself as the port through which other code reaches cloud sync.
  EXPECT_EQ(CloudSyncPort::Instance(), sync);
}

TEST(SyncAnswerTest, DuplicateNamesKeepTheLargerValue) {
  // A appears with 1, 3 and 2: the result keeps 3 in the place of the first A, so neither the
  // first nor the last entry simply wins. B shows that zero is a valid value, unlike a negative
  // one.
  auto answer = SyncAnswer::Parse(
      R"({"save":[{"name":"A","value":1},{"name":"B","value":0},{"name":"A","value":3},
                  {"name":"A","value":2}],"changed":true,"uid":"s1"})");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->save.size(), 2u);
  EXPECT_EQ(answer->save[0], PermanentBonus("A", 3));
  EXPECT_EQ(answer->save[1], PermanentBonus("B", 0));
  EXPECT_TRUE(answer->changed);
  EXPECT_EQ(answer->uid, "s1");
  // Valid JSON is not enough: the top level must be an object, and it must contain the list.
  EXPECT_FALSE(SyncAnswer::Parse("[]"));
  EXPECT_FALSE(SyncAnswer::Parse(R"({"changed":true})"));
}

// A nameless bonus has no place in the save; one such entry must not cost the player the rest.
TEST(SyncAnswerTest, NamelessEntriesAreDropped) {
  // This answer has neither the changed flag nor a uid and is still accepted, so both may be
  // absent.
  auto answer = SyncAnswer::Parse(R"({"save":[{"name":"","value":0.5},{"name":"A","value":2}]})");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->save.size(), 1u);
  EXPECT_EQ(answer->save[0], PermanentBonus("A", 2));
}

}  // namespace

namespace {

TEST_F(CloudSyncTest, ARestorePressedWhileSignedOutSignsInFirst) {
  ASSERT_TRUE(Sync(false)->success);
  RaiseOnServer("OpenHours", 9);
  sync->Logout();
  // Scripted before Restore is called, because the login takes its answer from here.
  social->loginAnswer.resultEntries["user_id"] = "player-1";  // the linked account again
  std::optional<SyncResult> result;
  // Signed out, Restore cannot sync yet. It has to keep the callback through the login and hand it
  // to the sync that follows, so the social SDK is polled first and the HTTP client afterwards.
  sync->Restore([&](bool ok, bool changed) { result = SyncResult{ok, changed}; });
  social->Poll();  // the login answers
  ASSERT_TRUE(Await([&] { return result.has_value(); }));
  EXPECT_TRUE(result->success);
  EXPECT_TRUE(result->changed);
  EXPECT_TRUE(manager->Save->FBIDSignedIn);
  EXPECT_FLOAT_EQ(manager->Save->OpenHours, 9);
}

}  // namespace
