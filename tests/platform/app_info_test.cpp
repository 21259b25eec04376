/*
 * Checks which addresses AppInfo agrees to open, how an accepted one reaches the configured opener
 * program, and how the constructor's facts and a quit request read back. The opener test starts a
 * real shell script and learns the outcome only through a file it leaves in a temporary directory.
 */
#include "platform/app_info.h"

#include "platform/files.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::AppInfo;

TEST(AppInfo, OnlyWebAddressesCanBeOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (Case c : {Case{"https://example.org/store?id=1", true}, Case{"HTTP://example.org", true},
                 Case{"https://", false}, Case{"file:///etc/passwd", false},
                 Case{"javascript:alert(1)", false}, Case{"https://a.org/\nx", false},
                 Case{"--help", false}, Case{"", false}})
    EXPECT_EQ(AppInfo::IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(AppInfo, OpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  platform_test::TempDir dir;
  const auto script = dir.path() / "opener";
  const auto out = dir.path() / "args";
  // Records how many arguments it got and what they were.
  platform::Files::WriteFile(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + out.string() +
                                         ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" +
                                         out.string() + "\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  AppInfo app;
  app.SetOpener(script.string());
  // A shell would split this at the space, run touch after the semicolon and replace $(id), so an
  // unchanged single argument and no "pwned" file show that none took part.
  const std::string url =
      "https://example.org/a b;touch " + (dir.path() / "pwned").string() + "&x=$(id)";
  ASSERT_TRUE(app.OpenUrl(url));
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The script runs in its own process, so its file may appear after OpenUrl returns. It writes a
  // .tmp file and renames it, so once "args" exists its text is complete.
  while (!platform::Files::Exists(out) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(platform::Files::Exists(out));
  EXPECT_EQ(platform::Files::ReadFile(out), "1|" + url);
  EXPECT_FALSE(platform::Files::Exists(dir.path() / "pwned"));
  EXPECT_FALSE(app.OpenUrl("file:///etc/passwd"));
}

TEST(AppInfo, FactsAndQuitRequest) {
  AppInfo app({"1.2.3", "Printer Idle", "desktop"});
  EXPECT_EQ(app.Version(), "1.2.3");
  EXPECT_EQ(app.PlatformWord(), "desktop");
  EXPECT_FALSE(app.QuitRequested());
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  platform::RecordingAppInfo recording;
  EXPECT_TRUE(recording.OpenUrl("https://example.org"));
  EXPECT_FALSE(recording.OpenUrl("ftp://example.org"));
  EXPECT_EQ(recording.openedUrls, std::vector<std::string>{"https://example.org"});
}

}  // namespace
