// The desktop sign-in against a local server playing the social network's sign-in service
// (authorize -> 302 to the game's loopback redirect with code and state, token, "/me"). The
// test plays the browser: it follows the address the game opened. Covers the login manager's
// outcomes over the real protocol: linked, the same account again, another account refused,
// and each way the flow can fail.
#include "services/fb_login_manager.h"

#include "economy/economy_test_support.h"
#include "platform/app_info.h"
#include "platform/engine/world.h"
#include "platform/http_client.h"
#include "platform/social.h"
#include "services/local_http_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using platform::OAuthSocial;
using platform::ScopedService;

// The sign-in service: one authorization code, one token, a profile per test.
class SignInService {
 public:
  static constexpr const char* kCode = "code-123";
  static constexpr const char* kToken = "token-abc";

  SignInService() {
    server_.Routes().Get("/authorize", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's side while the test thread changes the flags and the profile,
      // so each handler holds the mutex for its whole run.
      std::lock_guard lock(mutex_);
      if (req.get_param_value("response_type") != "code" ||
          req.get_param_value("client_id") != "printer-idle-test" ||
          req.get_param_value("code_challenge_method") != "S256") {
        res.status = 400;
        return;
      }
      // Kept until the token request, where the verifier has to hash to this value.
      challenge_ = req.get_param_value("code_challenge");
      const std::string redirect = req.get_param_value("redirect_uri");
      // The game must compare the returned state with the one it sent; a different value lets a
      // test check that such a redirect is rejected.
      const std::string state = wrongState ? "forged" : req.get_param_value("state");
      res.status = 302;
      res.set_header("Location", redirect + "?code=" + kCode + "&state=" + state);
    });
    server_.Routes().Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      httplib::Params form;
      // The token request carries its parameters as a form in the body, so they are parsed here
      // and not read from the address.
      httplib::detail::parse_query_text(req.body, form);
      // A missing field becomes an empty string, which then fails the comparisons below.
      auto value = [&](const char* key) {
        auto it = form.find(key);
        return it == form.end() ? std::string() : it->second;
      };
      // Recorded before the request is accepted or refused, so a test can read the result in both
      // cases. With S256 the challenge is the Base64Url form of the verifier's SHA-256 hash.
      verifierMatched = OAuthSocial::CodeChallenge(value("code_verifier")) == challenge_;
      if (tokenError || value("code") != kCode || !verifierMatched ||
          value("grant_type") != "authorization_code") {
        res.status = 400;
        res.set_content(R"({"error":"invalid_grant"})", "application/json");
        return;
      }
      res.set_content(nlohmann::json({{"access_token", kToken}, {"user_id", userId}}).dump(),
                      "application/json");
    });
    server_.Routes().Get("/me", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++profileRequests;
      // A wrong or missing bearer token and the scripted error give the same reply, whose message
      // is the text the manager is expected to log.
      if (req.get_header_value("Authorization") != std::string("Bearer ") + kToken || graphError) {
        res.status = 401;
        res.set_content(R"({"error":{"message":"Invalid access token"}})", "application/json");
        return;
      }
      res.set_content(profile.dump(), "application/json");
    });
    // The last step, because the routes have to be registered before the server begins to accept
    // requests.
    server_.Start();
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Public so that a test can hold it while it changes the settings below between logins.
  std::mutex mutex_;
  bool wrongState = false;
  bool tokenError = false;
  bool graphError = false;
  bool verifierMatched = false;
  std::string userId = "u-42";
  nlohmann::json profile = {{"id", "u-42"}, {"name", "Ann"}};
  // Atomic because tests read it without taking the mutex.
  std::atomic<int> profileRequests{0};

 private:
  std::string challenge_;
  // Declared last and therefore destroyed first: its destructor joins the server thread while the
  // mutex and the values used by the handlers still exist.
  LocalHttpServer server_;
};

// Plays the browser on [url]: asks the sign-in service, follows its redirect to the game's
// loopback listener, and keeps the page the game answered with.
std::string Browse(const std::string& url) {
  const size_t hostStart = url.find("//") + 2;
  const size_t pathStart = url.find('/', hostStart);
  // The client does not follow redirects by itself, so the 302 and its Location header can be
  // examined here.
  httplib::Client service(url.substr(0, pathStart));
  auto answer = service.Get(url.substr(pathStart).c_str());
  if (!answer || answer->status != 302) return "<no redirect>";
  const std::string location = answer->get_header_value("Location");
  // The same split for the redirect, whose path part also carries the code and the state.
  const size_t callbackPath = location.find('/', location.find("//") + 2);
  httplib::Client game(location.substr(0, callbackPath));
  auto page = game.Get(location.substr(callbackPath).c_str());
  // A failed request becomes a readable text, which Login() keeps and prints if the login does not
  // finish.
  return page ? page->body
              : "<no page: " + httplib::to_string(page.error()) + " at " + location + ">";
}

// Connects the login manager to the real OAuth client, a real HTTP client and the local sign-in
// service. AppInfo records the address the game wants opened, Login() hands it to Browse() on a
// second thread, and the test thread polls the SDK and HTTP until the manager calls back.
class SocialOAuthTest : public ManagerFixture {
 protected:
  SocialOAuthTest() {
    Boot();
    sync = world.CreateObject("FBLoginManager")->AddComponent<FBLoginManager>();
  }

  // Logs in through the manager, plays the browser on the address the game opened, and runs
  // the SDK and HTTP polls until the login callback ran.
  bool Login() {
    std::atomic<bool> done = false;
    // Addresses from earlier logins stay in the list, so the new one is recognised by the growth
    // of the count.
    const size_t opened = app->openedUrls.size();
    sync->Login([&] { done = true; });
    // Without exactly one new address there is nothing for the browser to visit, so this returns
    // before a thread is started.
    if (app->openedUrls.size() != opened + 1) return false;
    std::string page;
    // Needs its own thread: the browser waits for the game's reply at the redirect while the loop
    // below keeps the game's side moving.
    std::thread browser([&] { page = Browse(app->openedUrls.back()); });
    // The browser runs on its own thread and may be slow to start on a busy machine: wait by
    // the clock (the waits return at once while no transfer is pending).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      social->Poll();
      http->WaitForActivity(5);
      http->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The browser thread writes the page, so it must have ended before the page is read and before
    // these locals go out of scope.
    browser.join();
    lastPage = page;
    if (!done)
      ADD_FAILURE() << "no login answer; listening " << social->IsListening() << " at "
                    << social->RedirectUri() << ", page " << page;
    return done;
  }
  IdleGameSaveBase& Save() { return *manager->Save; }

  // Comes first among the members because the settings of the social slot ask it for addresses
  // containing its port. It is also destroyed after the clients that talk to it.
  SignInService service;
  ScopedService<platform::AppInfo> appSlot{std::make_shared<platform::RecordingAppInfo>()};
  ScopedService<platform::HttpClient> httpSlot{std::make_shared<platform::CurlHttpClient>()};
  // The graph address is given without a path; the service answers the profile request at /me
  // below it.
  ScopedService<platform::SocialSdk> socialSlot{std::make_shared<OAuthSocial>(
      nullptr, OAuthSocial::Settings{"printer-idle-test", service.Url("/authorize"),
                                     service.Url("/token"), service.Url("")})};
  platform::RecordingAppInfo* app = static_cast<platform::RecordingAppInfo*>(&*appSlot);
  platform::HttpClient* http = &*httpSlot;
  OAuthSocial* social = static_cast<OAuthSocial*>(&*socialSlot);
  engine::World world;
  FBLoginManager* sync = nullptr;
  std::string lastPage;
};

TEST_F(SocialOAuthTest, TheCodeFlowLinksTheAccountAndTheSameAccountSignsInAgain) {
  engine::LogCapture capture;
  ASSERT_TRUE(Login());
  EXPECT_TRUE(service.verifierMatched);
  EXPECT_NE(lastPage.find("Signed in"), std::string::npos) << lastPage;
  EXPECT_TRUE(social->IsLoggedIn());
  EXPECT_FALSE(social->IsListening());
  EXPECT_TRUE(Save().FBIDSignedIn);
  EXPECT_EQ(Save().FBID, "u-42");
  EXPECT_EQ(Save().FBName, "Ann");
  EXPECT_TRUE(capture.Contains("FB Login : Ann u-42"));
  // The redirect address is percent-encoded inside the query, so that its own colons and slashes
  // do not break up the opened address. The port differs from run to run and is left out of the
  // comparison.
  const std::string& opened = app->openedUrls.back();
  EXPECT_NE(opened.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos) << opened;
  EXPECT_NE(opened.find("%2Fcallback&scope=public_profile&state="), std::string::npos);
  // The access token must not show up in any log line.
  for (const auto& line : capture.Texts())
    EXPECT_EQ(line.find(SignInService::kToken), std::string::npos);

  sync->Logout();
  EXPECT_FALSE(social->IsLoggedIn());
  ASSERT_TRUE(Login());
  EXPECT_TRUE(Save().FBIDSignedIn);
  // The first login made this one request. The second recognises the linked id from the token
  // answer, so the count stays at 1.
  EXPECT_EQ(service.profileRequests, 1) << "the same account asked for its profile again";
  EXPECT_TRUE(capture.Contains("FB reLogin : Ann u-42"));
}

TEST_F(SocialOAuthTest, AnotherAccountIsRefusedWithTheLinkedName) {
  // The service signs in u-42, so a save linked to u-1 meets a different account.
  Save().FBID = "u-1";
  Save().FBName = "Bob";
  ASSERT_TRUE(Login());
  ASSERT_EQ(hud.messages.size(), 1u);
  EXPECT_EQ(hud.messages[0].description,
            "Your progress is linked to the social profile for Bob.\n"
            "You cannot sign up to another account.");
  EXPECT_FALSE(Save().FBIDSignedIn);
  EXPECT_EQ(Save().FBID, "u-1");
  EXPECT_FALSE(social->IsLoggedIn());
}

TEST_F(SocialOAuthTest, FailuresOfTheFlowLinkNothing) {
  struct Case {
    const char* name;
    // Called with the service's mutex already held, so it must not lock it again: std::mutex is
    // not recursive.
    std::function<void(SignInService&)> setUp;
    std::string logged;  // the start of the manager's error line; empty: none
  };
  // A wrong state or a refused token ends the flow before a profile is asked for, so no error line
  // is expected from the manager. The other two rows get as far as the profile.
  const Case cases[] = {
      {"wrong state", [](SignInService& s) { s.wrongState = true; }, ""},
      {"token error", [](SignInService& s) { s.tokenError = true; }, ""},
      {"graph error", [](SignInService& s) { s.graphError = true; },
       "Error Response:\nInvalid access token"},
      {"profile without id",
       [](SignInService& s) {
         s.profile = {{"name", "Nobody"}};
       },
       "Error Response:\n"},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(service.mutex_);
      // Each row starts from a working service, so just the failure set by its own setUp is in
      // effect.
      service.wrongState = service.tokenError = service.graphError = false;
      service.profile = {{"id", "u-42"}, {"name", "Ann"}};
      c.setUp(service);
    }
    engine::LogCapture capture;
    // A failed flow still has to call back. True means that the login ended, not that it
    // succeeded.
    ASSERT_TRUE(Login()) << c.name;
    EXPECT_FALSE(Save().FBIDSignedIn) << c.name;
    EXPECT_FALSE(Save().FBID.has_value()) << c.name;
    EXPECT_FALSE(social->IsLoggedIn()) << c.name;
    EXPECT_FALSE(social->IsListening()) << c.name;
    if (!c.logged.empty()) {
      ASSERT_FALSE(capture.Lines().empty()) << c.name;
      EXPECT_EQ(capture.Texts()[0].rfind(c.logged, 0), 0u) << c.name << ": " << capture.Texts()[0];
    }
  }
}

TEST_F(SocialOAuthTest, TheLoginAndItsListenerEndAfterFiveMinutesWithoutTheBrowser) {
  std::optional<platform::SocialLoginResult> result;
  // Calls the SDK directly and leaves the address unvisited, so the time limit alone can end the
  // login.
  social->LogInWithReadPermissions({"public_profile"},
                                   [&](const platform::SocialLoginResult& r) { result = r; });
  ASSERT_TRUE(social->IsListening());
  // Read while the listener is open, for the check after it has closed.
  const std::string redirect = social->RedirectUri();
  // The limit is 300 s on the fake clock: at 299 s the login is still waiting, and 2 s more make
  // 301.
  clock_->AdvanceSeconds(299);
  social->Poll();
  EXPECT_FALSE(result);
  clock_->AdvanceSeconds(2);
  social->Poll();
  social->Poll();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->cancelled);
  EXPECT_FALSE(social->IsListening());
  EXPECT_FALSE(social->IsLoggedIn());
  // Nobody answers at the old redirect any more.
  const size_t pathStart = redirect.find('/', 7);
  httplib::Client late(redirect.substr(0, pathStart));
  late.set_connection_timeout(1);
  // A failed request converts to false; any HTTP reply, even an error status, would mean that
  // something still listens there.
  EXPECT_FALSE(late.Get("/callback?code=x&state=y"));
}

TEST(OAuthSocialTest, PkceChallengeAndBadSettings) {
  // The example verifier of the PKCE standard and its S256 challenge.
  EXPECT_EQ(OAuthSocial::CodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // The 16 one-and-zero bits split into 63, 63 and 56 once two zero bits are added. The URL
  // alphabet writes 63 as an underscore and 56 as 4, and no padding follows.
  EXPECT_EQ(OAuthSocial::Base64Url("\xff\xfe"), "__4");
  // Plain http is accepted for the graph address because it points to the loopback host.
  OAuthSocial::Settings good{"app", "https://id.invalid/a", "https://id.invalid/t",
                             "http://127.0.0.1:9/g"};
  EXPECT_EQ(good.FirstBadSetting(), nullptr);
  OAuthSocial::Settings plain = good;
  // The same scheme on another host is refused, and the result names the setting at fault.
  plain.tokenUrl = "http://id.invalid/t";
  EXPECT_STREQ(plain.FirstBadSetting(), OAuthSocial::Settings::kTokenName);
  OAuthSocial::Settings noApp = good;
  noApp.appId.clear();
  EXPECT_STREQ(noApp.FirstBadSetting(), OAuthSocial::Settings::kAppIdName);
}

}  // namespace

namespace {

TEST(OAuthSocialTest, TheEnvironmentPicksTheSignIn) {
  struct Case {
    const char* name;
    const char* authorize;
    bool oauth;
    bool warned;
  };
  const Case cases[] = {
      {"all set", "https://id.invalid/authorize", true, false},
      {"plain http to another host", "http://id.invalid/authorize", false, true},
      {"none set", nullptr, false, false},
  };
  for (const Case& c : cases) {
    ::setenv(OAuthSocial::Settings::kAppIdName, "printer-idle", 1);
    // The names are compared as pointers below. That works because the list holds the very
    // constants they are compared with.
    for (const char* name :
         {OAuthSocial::Settings::kAuthorizeName, OAuthSocial::Settings::kTokenName,
          OAuthSocial::Settings::kGraphName}) {
      // A null address in the row removes all three address variables, not just the authorize one.
      if (c.authorize == nullptr) {
        ::unsetenv(name);
      } else {
        ::setenv(
            name,
            name == OAuthSocial::Settings::kAuthorizeName ? c.authorize : "https://id.invalid/x",
            1);
      }
    }
    engine::LogCapture capture;
    // The variables have to be in place before this call, which picks the implementation from
    // them.
    auto sdk = platform::MakeSocialFromEnvironment(nullptr);
    EXPECT_EQ(dynamic_cast<OAuthSocial*>(sdk.get()) != nullptr, c.oauth) << c.name;
    // The app id is kept even when the local identity is used in place of the OAuth client.
    EXPECT_EQ(sdk->AppId(), "printer-idle") << c.name;
    // A setting that is present but not valid is reported; having none of the three is a normal
    // setup and gives no warning.
    EXPECT_EQ(capture.Contains("Social sign-in uses the local identity: the setting "
                               "PRINTER_IDLE_SOCIAL_AUTHORIZE_URL is missing or not valid"),
              c.warned)
        << c.name;
  }
  // The environment belongs to the whole process, so the variables are removed to keep them from
  // later tests.
  for (const char* name : {OAuthSocial::Settings::kAppIdName, OAuthSocial::Settings::kAuthorizeName,
                           OAuthSocial::Settings::kTokenName, OAuthSocial::Settings::kGraphName})
    ::unsetenv(name);
}

}  // namespace
