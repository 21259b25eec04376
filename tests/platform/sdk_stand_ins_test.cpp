/*
 * Tests the desktop analytics, attribution and social services, which write their calls as JSON
 * lines to a shared journal file and, once a collector is set, also post them over HTTP. The
 * Journaled fixture gives a test its own directory, journal and fixed clock and reads the file
 * back as parsed lines. Social requests are answered from Poll and not from within the request.
 */
#include "platform/analytics.h"
#include "platform/attribution.h"
#include "platform/social.h"

#include "platform/clock.h"
#include "platform_test_util.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <sstream>

namespace {

using nlohmann::json;
using platform::Files;
using platform::SdkJournal;

// The order of the members matters: files is built on dir and journal on files. Destruction runs
// backwards, so the directory is removed last.
class Journaled : public ::testing::Test {
 protected:
  // Reads the file anew on each call, so lines written later need another call. A missing file
  // gives an empty list, and a line that is not valid JSON throws, which fails the test.
  std::vector<json> Lines() const {
    std::vector<json> lines;
    if (!files->DataExists(SdkJournal::kFileName)) return lines;
    std::istringstream in(files->ReadData(SdkJournal::kFileName));
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }

  platform_test::TempDir dir;
  std::shared_ptr<Files> files = std::make_shared<Files>(dir.path(), dir.path());
  std::shared_ptr<SdkJournal> journal = std::make_shared<SdkJournal>(files);
  // A fixed time makes it possible to compare a whole line, including its time field.
  platform::ScopedService<platform::Clock> clock{std::make_shared<platform::FakeClock>(
      base::DateTime(2026, 12, 22, 10, 0, 0, base::DateTimeKind::Utc))};
};

TEST_F(Journaled, AnalyticsCallsBecomeJsonLines) {
  platform::DesktopAnalytics analytics(journal);
  analytics.Initialize();
  analytics.LogDesignEvent("RefreshPanel");
  analytics.LogDesignEvent("ObjectCompleted", 3.0f);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Comparing the complete object also shows that Initialize adds no further fields.
  EXPECT_EQ(lines[0],
            json({{"sdk", "analytics"}, {"call", "Initialize"}, {"time", "2026-12-22T10:00:00Z"}}));
  EXPECT_EQ(lines[1]["name"], "RefreshPanel");
  // An event without a value leaves the key out instead of writing null or 0, so it can be told
  // from an event whose value is 0.
  EXPECT_FALSE(lines[1].contains("value"));
  EXPECT_EQ(lines[2]["value"], 3.0);
}

TEST_F(Journaled, AttributionKeyNeverReachesTheJournal) {
  platform::DesktopAttribution attribution(journal);
  attribution.Connect("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  attribution.Connect("");
  EXPECT_EQ(attribution.ConnectCount(), 2);
  std::string text = files->ReadData(SdkJournal::kFileName);
  // The raw text is searched and not one field, so the key would be found wherever it was written.
  // The journal notes just whether a key was given.
  EXPECT_EQ(text.find("ABCDEF"), std::string::npos);
  auto lines = Lines();
  EXPECT_EQ(lines[0]["keyGiven"], true);
  EXPECT_EQ(lines[1]["keyGiven"], false);
}

TEST_F(Journaled, SocialLoginAndGraphAnswerFromPollAsTheLocalIdentity) {
  // The second and third values of the identity come back below, as the login's user_id and as the
  // name in the graph answer.
  platform::DesktopSocial social(journal, {"app-1", "u-77", "Ada"});
  bool initialised = false;
  social.Initialize([&] { initialised = true; });
  EXPECT_FALSE(initialised);
  std::optional<platform::SocialLoginResult> login;
  social.LogInWithReadPermissions({"public_profile"}, [&](const auto& r) { login = r; });
  // One Poll delivers both waiting callbacks, the one for Initialize and the one for the login.
  social.Poll();
  EXPECT_TRUE(initialised);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->resultEntries.at("user_id"), "u-77");
  EXPECT_TRUE(social.IsLoggedIn());

  std::optional<platform::SocialGraphResult> graph;
  social.GraphRequest("/me?fields=name", "GET", [&](const auto& r) { graph = r; });
  social.Poll();
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->error, "");
  EXPECT_EQ(graph->result["name"], "Ada");

  social.LogAppEvent("hc_received", 20.0f, {{"source", "DailyBonus"}, {"panel", "A"}});
  auto lines = Lines();
  // Compared as JSON objects, so the order in which the parameters were passed does not matter.
  EXPECT_EQ(lines.back()["parameters"], json({{"panel", "A"}, {"source", "DailyBonus"}}));
  EXPECT_EQ(lines.back()["valueToSum"], 20.0);
  EXPECT_EQ(lines[1]["permissions"], json::array({"public_profile"}));
}

TEST_F(Journaled, SocialLoginWithoutIdentityFails) {
  // With an empty identity the login still answers through its callback, but with an error text,
  // and the graph request that follows is refused.
  platform::DesktopSocial social(journal, {});
  std::optional<platform::SocialLoginResult> login;
  social.LogInWithReadPermissions({"public_profile"}, [&](const auto& r) { login = r; });
  social.Poll();
  ASSERT_TRUE(login);
  EXPECT_FALSE(login->error.empty());
  EXPECT_FALSE(social.IsLoggedIn());
  std::optional<platform::SocialGraphResult> graph;
  social.GraphRequest("/me?fields=name", "GET", [&](const auto& r) { graph = r; });
  social.Poll();
  EXPECT_EQ(graph->error, "Not logged in");
}

TEST_F(Journaled, LinesAreAlsoPostedToACollector) {
  httplib::Server collector;
  std::mutex mutex;
  std::vector<std::string> bodies;
  collector.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a thread of the server, so access to the list is guarded.
    std::lock_guard<std::mutex> lock(mutex);
    bodies.push_back(req.body);
    res.set_content("ok", "text/plain");
  });
  // A port picked by the system keeps tests that run side by side from colliding. The server must
  // be running before the first line is posted, hence the wait below.
  int port = collector.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { collector.listen_after_bind(); });
  while (!collector.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  auto http = std::make_shared<platform::CurlHttpClient>();
  journal->SetCollector(http, "http://127.0.0.1:" + std::to_string(port) + "/events");
  platform::DesktopAnalytics analytics(journal);
  analytics.LogDesignEvent("JoinPanel");
  // Drives the transfer until nothing is pending. 250 rounds of up to 20 ms limit the wait to
  // about 5 seconds; a post that got stuck then shows up as a missing body.
  for (int i = 0; i < 250 && http->Pending() > 0; ++i) {
    http->WaitForActivity(20);
    http->Poll();
  }
  // Closing the client's kept-alive connection first lets the server stop at once.
  journal->SetCollector(nullptr, "");
  // The journal shared ownership of the client and had to let go first, or this reset would not
  // destroy it.
  http.reset();
  collector.stop();
  serving.join();
  // Needs no lock any more, as the server has stopped and its thread is joined.
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(json::parse(bodies[0])["name"], "JoinPanel");
  EXPECT_EQ(Lines().size(), 1u);  // the file keeps the line too
}

TEST(ScriptedSocial, RecordsCallsAndAnswersLater) {
  platform::ScriptedSocial social;
  // The answer is prepared before the login is requested; Poll then delivers it and sets loggedIn.
  social.loginAnswer.resultEntries["user_id"] = "42";
  int answers = 0;
  social.LogInWithReadPermissions({"public_profile"}, [&](const auto&) { ++answers; });
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(social.PendingCallbacks(), 1u);
  social.Poll();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(social.loggedIn);
  social.LogOut();
  EXPECT_FALSE(social.IsLoggedIn());
  EXPECT_EQ(social.logOutCount, 1);
}

}  // namespace
