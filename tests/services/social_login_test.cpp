// Linking the save to one social account: the first login links it, the same account signs in
// again, another account is refused and logged out, and SDK errors, cancellations and profile
// answers without an id never link anything.
#include "services/fb_login_manager.h"

#include "economy/economy_test_support.h"
#include "platform/engine/world.h"
#include "platform/social.h"

namespace {

using platform::ScopedService;

// Runs FBLoginManager against a scripted social SDK and checks what each login does to the save.
// Answer() prepares the two replies a login can use, the SDK's user id and the profile, and
// Login() then starts the login and polls until its callback has run. The save, the scripted SDK
// and its recorded calls last for the whole test, so a second login sees the link left by the
// first.
class SocialLoginTest : public ManagerFixture {
 protected:
  SocialLoginTest() {
    Boot();
    sync = world.CreateObject("FBLoginManager")->AddComponent<FBLoginManager>();
  }
  // Logs in with the scripted answers and runs the SDK's callbacks; true when the callback ran.
  bool Login() {
    bool done = false;
    sync->Login([&] { done = true; });
    // The answers are delivered by Poll(). The limit of three turns a callback that does not come
    // into a false result and not an endless loop.
    for (int i = 0; i < 3 && !done; ++i) social->Poll();
    return done;
  }
  void Answer(const std::string& userId, nlohmann::json profile, std::string error = "") {
    // Starts from an empty answer so that no cancelled flag or user id remains from an earlier
    // call. An empty [userId] leaves the entry out entirely.
    social->loginAnswer = {};
    if (!userId.empty()) social->loginAnswer.resultEntries["user_id"] = userId;
    social->graphAnswer.result = std::move(profile);
    social->graphAnswer.error = std::move(error);
  }
  IdleGameSaveBase& Save() { return *manager->Save; }

  ScopedService<platform::SocialSdk> socialSlot{std::make_shared<platform::ScriptedSocial>()};
  platform::ScriptedSocial* social = static_cast<platform::ScriptedSocial*>(&*socialSlot);
  engine::World world;
  FBLoginManager* sync = nullptr;
};

TEST_F(SocialLoginTest, TheFirstLoginLinksTheAccountAndTheSameAccountSignsInAgain) {
  Answer("u-42", {{"id", "u-42"}, {"name", "Ann"}});
  // Cleared so that the dirty flag found after the login can be put down to the linking.
  Save().PermanentSaveIsDirty = false;
  engine::LogCapture capture;
  ASSERT_TRUE(Login());
  EXPECT_EQ(social->loginPermissions, (std::vector<std::vector<std::string>>{{"public_profile"}}));
  EXPECT_EQ(social->graphPaths, std::vector<std::string>{"/me?fields=name"});
  EXPECT_TRUE(Save().FBIDSignedIn);
  EXPECT_EQ(Save().FBID, "u-42");
  EXPECT_EQ(Save().FBName, "Ann");
  EXPECT_TRUE(Save().PermanentSaveIsDirty);
  EXPECT_TRUE(sync->IsPlayerSignedIn());
  EXPECT_TRUE(capture.Contains("FB Login : Ann u-42"));
  // The link has to be in the written save as well, not just in memory.
  EXPECT_NE(ReadSave().find("\"FBID\":\"u-42\""), std::string::npos);

  sync->Logout();
  EXPECT_FALSE(Save().FBIDSignedIn);
  EXPECT_EQ(Save().FBID, "u-42");  // the link stays
  EXPECT_EQ(social->logOutCount, 1);

  ASSERT_TRUE(Login());
  EXPECT_TRUE(Save().FBIDSignedIn);
  EXPECT_EQ(social->graphPaths.size(), 1u);  // no profile request for the same account
  EXPECT_TRUE(capture.Contains("FB reLogin : Ann u-42"));
}

TEST_F(SocialLoginTest, AnotherAccountIsRefusedAndLoggedOut) {
  // Puts the link in place directly, so that the login below is the first one and still meets a
  // different account.
  Save().FBID = "u-42";
  Save().FBName = "Ann";
  Answer("u-7", {{"id", "u-7"}, {"name", "Bob"}});
  ASSERT_TRUE(Login());
  ASSERT_EQ(hud.messages.size(), 1u);
  EXPECT_EQ(hud.messages[0].title, "");
  EXPECT_EQ(hud.messages[0].description,
            "Your progress is linked to the social profile for Ann.\n"
            "You cannot sign up to another account.");
  EXPECT_EQ(hud.messages[0].accept, "Ok");
  EXPECT_FALSE(Save().FBIDSignedIn);
  EXPECT_EQ(Save().FBID, "u-42");
  EXPECT_EQ(Save().FBName, "Ann");
  // Refusing also ends the SDK's own session, so the other account does not stay logged in.
  EXPECT_FALSE(social->loggedIn);
}

TEST_F(SocialLoginTest, ErrorsCancellationsAndProfilesWithoutIdLinkNothing) {
  struct Case {
    const char* name;
    std::string userId;
    nlohmann::json profile;
    std::string error;
    std::string logged;
  };
  // The first row has a valid id, which shows that an error outweighs the profile. The last has a
  // number as its id, which must be refused and not converted.
  const Case cases[] = {
      {"graph error", "u-1", {{"id", "u-1"}}, "token expired", "Error Response:\ntoken expired"},
      {"no id", "u-1", {{"name", "Nobody"}}, "", "Error Response:\n"},
      {"empty id", "u-1", {{"id", ""}, {"name", "Nobody"}}, "", "Error Response:\n"},
      {"id not text", "u-1", {{"id", 5}, {"name", "Nobody"}}, "", "Error Response:\n"},
  };
  for (const Case& c : cases) {
    // The scripted SDK is shared by all rows, so its count starts again for each one.
    social->logOutCount = 0;
    Answer(c.userId, c.profile, c.error);
    engine::LogCapture capture;
    ASSERT_TRUE(Login()) << c.name;
    EXPECT_FALSE(Save().FBIDSignedIn) << c.name;
    EXPECT_FALSE(Save().FBID.value_or("") != "") << c.name;
    ASSERT_FALSE(capture.Lines().empty()) << c.name;
    EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Error) << c.name;
    // rfind with position 0 matches at the start or not at all, so this is a prefix test.
    EXPECT_EQ(capture.Texts()[0].rfind(c.logged, 0), 0u) << c.name << ": " << capture.Texts()[0];
    EXPECT_EQ(social->logOutCount, 1) << c.name;
  }
  // A cancelled login (no user id, so not logged in) ends at once without a profile request.
  social->graphPaths.clear();
  Answer("", {});
  social->loginAnswer.cancelled = true;
  ASSERT_TRUE(Login());
  EXPECT_TRUE(social->graphPaths.empty());
  EXPECT_FALSE(Save().FBIDSignedIn);
}

TEST_F(SocialLoginTest, ARestoreWhileSignedOutLogsInFirstAndACancelledLoginFailsIt) {
  // No user id means the SDK does not become logged in, which makes the restore's own login fail.
  Answer("", {});
  std::optional<std::pair<bool, bool>> result;
  sync->Restore([&](bool ok, bool changed) { result = {ok, changed}; });
  social->Poll();
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->first);
  // One login request shows that the restore asked for a login before it gave up.
  EXPECT_EQ(social->loginPermissions.size(), 1u);
}

}  // namespace
