// Bringing the configuration in at start: a real HTTP server on 127.0.0.1, time driven by
// World::Tick, the ciphered cache as the fallback of every failure, and the panel choice.
#include "config/config_cipher.h"
#include "config_test_support.h"
#include "platform/debug_console.h"
#include "platform/engine/world.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/random.h"
#include "platform/reachability.h"
#include "platform/service_slot.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// Contains a comment line, which the parsed configuration drops, so a test can tell whether the
// cache holds the downloaded text or something rebuilt from the parsed form.
constexpr const char* kServedText = "// served\nServed.A = 1\npanel A 50\nA.x = 1\n";
// Sets a name that the served text does not have, so the dump shows which of the two sources was
// used.
constexpr const char* kCachedText = "Cached.A = 1\n";

// A real HTTP server on 127.0.0.1 that records the queries it was asked.
class ConfigServer {
 public:
  // The handlers are registered before the server listens, one path for each outcome a download
  // can have.
  ConfigServer() {
    server_.Get("/config.txt", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(kServedText, "text/plain");
    });
    server_.Get("/config.bin", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(ConfigCipher::Encrypt(kServedText), "application/octet-stream");
    });
    // Arrives with a good HTTP status but has an invalid version, so the failure comes from the
    // parser and not from the transfer.
    server_.Get("/broken.txt", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("panel A minversion-x\n", "text/plain");
    });
    // Plain text under a .bin address: the client tries to decipher it and fails there.
    server_.Get("/garbled.bin", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("not ciphered", "application/octet-stream");
    });
    server_.Get("/error.txt", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    server_.Get("/hang.txt", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      // Record has released the mutex by now, so taking it here does not lock it twice. The wait
      // gives it up again, which lets Queries and other requests proceed while this one hangs.
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(20), [this] { return stopping_; });
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so the port is known as soon as the constructor
    // returns and Url can use it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Listening blocks, so it gets its own thread. The constructor then waits until the server
    // runs, so no test sends a request too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ConfigServer() {
    {
      // The flag is changed under the mutex the hanging handler waits with, so the wake-up cannot
      // be missed. Without it, joining the thread could take until the handler's 20 seconds are
      // over.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Returns a copy made under the lock, because the handlers append from the server's threads.
  std::vector<std::string> Queries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queries_;
  }

 private:
  // Rebuilds the query from the parsed parameters, which the library keeps in name order.
  // "?v=2&cb=0" is therefore recorded as "?cb=0&v=2", and a request without parameters still ends
  // in "?".
  void Record(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string query;
    for (const auto& [name, value] : req.params)
      query += (query.empty() ? "" : "&") + name + "=" + value;
    queries_.push_back(req.path + "?" + query);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::vector<std::string> queries_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free port, getsockname tells which one it was, and
  // closing the socket gives it back. Since listen is not called, a connection there is refused at
  // once.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The address structure holds the port in network byte order.
  return ntohs(addr.sin_port);
}

class ConfigDeliveryTest : public ConfigFixture {
 protected:
  ConfigDeliveryTest()
      : dataDir_(MakeDataDir()),
        files_(std::make_shared<platform::Files>(dataDir_, PI_SOURCE_DIR "/assets")),
        random_(std::make_shared<platform::ScriptedRandom>(3)),
        http_(std::make_shared<platform::CurlHttpClient>()),
        reachability_(std::make_shared<platform::Reachability>()) {}
  ~ConfigDeliveryTest() override {
    // The world goes first, so its components are destroyed while their services and the data
    // directory still exist. The error code overload then keeps a failed removal from throwing out
    // of the destructor.
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  static std::filesystem::path MakeDataDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "pi-config-XXXXXX").string();
    return ::mkdtemp(pattern.data());
  }

  ConfigManager& Create(const std::string& url) {
    // The assignment destroys the previous world before the new ConfigManager is added below, so a
    // test may start several times in a row. manager_ points into the current world, which owns
    // the component.
    world_ = std::make_unique<engine::World>();
    manager_ = world_->CreateObject("ConfigManager")->AddComponent<ConfigManager>();
    if (!url.empty()) manager_->ConfigUrlOverride = url;
    return *manager_;
  }

  // Frames of [frameSeconds] game time until the configuration is loaded, waiting for the
  // network between frames; at most [maxFrames].
  void RunUntilLoaded(double frameSeconds = 1.0 / 60.0, int maxFrames = 600) {
    // By default up to 600 frames of 1/60 second, ten seconds of game time, which is more than the
    // download's time limit of eight. The wait between frames gives the real network time to act
    // without advancing the game time.
    for (int i = 0; i < maxFrames && !manager_->IsLoaded(); ++i) {
      world_->Tick(frameSeconds);
      if (!manager_->IsLoaded()) http_->WaitForActivity(10);
    }
    // In a helper this ends only the helper; the calling test goes on with its own checks.
    ASSERT_TRUE(manager_->IsLoaded());
  }

  void WriteCache(const std::string& text) {
    // Uses the file name and the cipher that ConfigManager itself reads the cache with.
    files_->WriteData("config.txtr", ConfigCipher::Encrypt(text));
  }
  std::string ReadCache() { return ConfigManager::Decrypt(files_->ReadData("config.txtr")); }

  // The log of one start against [url], with [cache] in the cache (none when empty).
  Lines Start(const std::string& url, double frameSeconds = 1.0 / 60.0) {
    // Capturing begins before the component is created, so messages from its creation count as
    // well.
    engine::LogCapture capture;
    Create(url);
    RunUntilLoaded(frameSeconds);
    return TaggedLines(capture);
  }

  // First, so it stops last: after the client has closed its kept-alive connections.
  ConfigServer server_;
  // Members are initialized in this order: the directory before the files service that uses it,
  // and the services before the slots that install them.
  std::filesystem::path dataDir_;
  std::shared_ptr<platform::Files> files_;
  std::shared_ptr<platform::ScriptedRandom> random_;
  std::shared_ptr<platform::CurlHttpClient> http_;
  std::shared_ptr<platform::Reachability> reachability_;
  platform::ScopedService<platform::Files> filesSlot_{files_};
  platform::ScopedService<platform::Random> randomSlot_{random_};
  platform::ScopedService<platform::HttpClient> httpSlot_{http_};
  platform::ScopedService<platform::Reachability> reachabilitySlot_{reachability_};
  std::unique_ptr<engine::World> world_;
  ConfigManager* manager_ = nullptr;
};

TEST_F(ConfigDeliveryTest, DownloadParsesCachesAndAddsTheCacheBuster) {
  // The next whole number drawn from the Random service becomes the value of cb, which makes the
  // address predictable.
  random_->QueueInt(4242);
  Lines log = Start(server_.Url("/config.txt"));
  EXPECT_EQ(log, Lines{});
  EXPECT_EQ(server_.Queries(), Lines{"/config.txt?cb=4242"});
  EXPECT_EQ(Dump(), "config global:\n  Served.A = 1\npanel A:\n  A.x = 1\n");
  // The cache holds the text exactly as downloaded, comments included.
  EXPECT_EQ(ReadCache(), kServedText);
  EXPECT_EQ(ConfigManager::Instance(), manager_);
  EXPECT_EQ(ConfigurationPort::Instance(), manager_);
}

TEST_F(ConfigDeliveryTest, AnAddressWithAQueryGetsAnAmpersand) {
  // The address already has a '?', so cb must follow after an '&'. With a second '?' the server
  // would read the value of v as "2?cb=0" and see no cb.
  random_->QueueInt(0);
  Start(server_.Url("/config.txt?v=2"));
  EXPECT_EQ(server_.Queries(), Lines{"/config.txt?cb=0&v=2"});  // params in name order
}

TEST_F(ConfigDeliveryTest, BinAddressesAreDeciphered) {
  // The .bin ending decides that the body is deciphered before it is parsed. The cache afterwards
  // holds the same readable text as after a plain download, under the cache's own cipher.
  EXPECT_EQ(Start(server_.Url("/config.bin")), Lines{});
  EXPECT_EQ(Dump(), "config global:\n  Served.A = 1\npanel A:\n  A.x = 1\n");
  EXPECT_EQ(ReadCache(), kServedText);
}

// firstLine is only the beginning of the expected message, because the rest may come from the
// network or cipher library. frameSeconds sets how fast game time passes.
struct FailureCase {
  const char* name;
  std::string url;
  double frameSeconds;
  std::string firstLine;
};

TEST_F(ConfigDeliveryTest, FailuresFallBackToTheCacheAndKeepIt) {
  const FailureCase cases[] = {
      {"HTTP error", server_.Url("/error.txt"), 1.0 / 60.0,
       "[error] Error loading config : HTTP/1.1 500 Internal Server Error"},
      {"refused connection", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/c.txt",
       1.0 / 60.0, "[error] Error loading config : "},
      {"never answers", server_.Url("/hang.txt"), 1.0,
       "[error] Error loading config : Timeout Abortion"},
      {"body that fails to parse", server_.Url("/broken.txt"), 1.0 / 60.0,
       "[error] Failed parsing web config : CFG> Line 1 : Invalid version [x]"},
      {"body that fails to decipher", server_.Url("/garbled.bin"), 1.0 / 60.0,
       "[error] Failed parsing web config : "},
  };
  // The silent server is run with frames of a whole second, so the limit passes within about ten
  // frames instead of several hundred.
  for (const FailureCase& c : cases) {
    WriteCache(kCachedText);
    Lines log = Start(c.url, c.frameSeconds);
    // Stops on any other count, because both lines are read by index below.
    ASSERT_EQ(log.size(), 2u) << c.name << ::testing::PrintToString(log);
    EXPECT_TRUE(log[0].starts_with(c.firstLine)) << c.name << ": " << log[0];
    EXPECT_EQ(log[1], "[info] Loading config from cyphered cache") << c.name;
    EXPECT_EQ(Dump(), "config global:\n  Cached.A = 1\n") << c.name;
    // Text that failed to arrive, decipher or parse must not replace the cache, or the next start
    // would have nothing to fall back on.
    EXPECT_EQ(ReadCache(), kCachedText) << c.name;
  }
}

TEST_F(ConfigDeliveryTest, TimeOutCountsGameTimeNotFrames) {
  Create(server_.Url("/hang.txt"));
  world_->Tick(1.0);  // the request is sent in this frame, at game time 1
  // Eight seconds of game time are not yet more than eight: the request is still waited for.
  for (int i = 0; i < 8; ++i) world_->Tick(1.0);
  EXPECT_FALSE(manager_->IsLoaded());
  EXPECT_TRUE(manager_->IsDownloading());
  // The request went out at time 1. After eight more frames the time is 9 and exactly 8 seconds
  // have passed, which is not over the limit; this half second makes it 8.5 and ends the wait.
  world_->Tick(0.5);
  EXPECT_TRUE(manager_->IsLoaded());
  EXPECT_FALSE(manager_->IsDownloading());
}

TEST_F(ConfigDeliveryTest, NoNetworkUsesTheCacheOrNothing) {
  reachability_->SetOnline(false);
  // Nothing is in the cache yet, so the start ends without a configuration, but it does end: the
  // manager counts as loaded.
  EXPECT_EQ(Start(server_.Url("/config.txt"), 1.0 / 60.0), Lines{"[info] No configuration loaded"});
  EXPECT_EQ(world_->Time().frameCount, 1);  // loaded in the first frame's start step
  EXPECT_TRUE(server_.Queries().empty());

  WriteCache(kCachedText);
  // Still offline, now with a cache. No error precedes the message, since no request was
  // attempted.
  EXPECT_EQ(Start(server_.Url("/config.txt")), Lines{"[info] Loading config from cyphered cache"});
  EXPECT_EQ(Dump(), "config global:\n  Cached.A = 1\n");
}

TEST_F(ConfigDeliveryTest, NoAddressReadsTheCache) {
  WriteCache(kCachedText);
  // Without an address the cache is the regular source, so no download error is logged.
  EXPECT_EQ(Start(""), Lines{"[info] Loading config from cyphered cache"});
  EXPECT_TRUE(server_.Queries().empty());
}

TEST_F(ConfigDeliveryTest, UnreadableCacheIsReportedAndGivesNothing) {
  files_->WriteData("config.txtr", "short");
  // The failed read is logged, and the start still finishes as loaded with no configuration;
  // otherwise the frame loop would run out and fail the test.
  Lines log = Start("");
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "[info] Loading config from cyphered cache");
  EXPECT_TRUE(log[1].starts_with("[critical] ")) << log[1];
  EXPECT_EQ(log[2], "[info] No configuration loaded");
}

TEST_F(ConfigDeliveryTest, GivenTextIsUsedWithoutTheCache) {
  WriteCache(kCachedText);
  Create(server_.Url("/config.txt"));
  // Set after the component is created but before the first frame, because loading begins in that
  // frame's start step. The leading byte order mark must not become part of the first name.
  manager_->GivenConfiguration = "\xEF\xBB\xBFGiven.A = 1\n";
  RunUntilLoaded();
  EXPECT_EQ(Dump(), "config global:\n  Given.A = 1\n");
  // Given text is neither written to the cache nor mixed with it, and the address set above is not
  // asked.
  EXPECT_EQ(ReadCache(), kCachedText);
  EXPECT_TRUE(server_.Queries().empty());
}

TEST_F(ConfigDeliveryTest, CipherSettingsComeFromTheEnvironmentAndAreChecked) {
  // Made with the default settings, as the reference for the comparisons below.
  std::string original = ConfigCipher::Encrypt("text");
  ::setenv("PRINTER_IDLE_CONFIG_KEY", "0123456789abcdef", 1);
  EXPECT_EQ(ConfigCipher::CheckSettings(), std::nullopt);
  // The settings are read at each use, so a changed variable takes effect within the running
  // process.
  EXPECT_NE(ConfigCipher::Encrypt("text"), original);
  EXPECT_EQ(ConfigCipher::Decrypt(ConfigCipher::Encrypt("text")), "text");
  // Too short with 5 characters, the right length but with a character that is neither letter nor
  // digit, and too long with 17.
  for (const char* bad : {"short", "0123456789abcde!", "0123456789abcdefg"}) {
    ::setenv("PRINTER_IDLE_CONFIG_KEY", bad, 1);
    EXPECT_EQ(ConfigCipher::CheckSettings(),
              "PRINTER_IDLE_CONFIG_KEY must be 16 ASCII letters or digits");
    try {
      ConfigCipher::Encrypt("text");
      ADD_FAILURE() << bad;
    } catch (const ConfigCipherError& e) {
      // The message must not repeat the rejected key, because error texts end up in logs.
      EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos);
    }
  }
  ::unsetenv("PRINTER_IDLE_CONFIG_KEY");
  ::setenv("PRINTER_IDLE_CONFIG_IV", "", 1);
  EXPECT_EQ(ConfigCipher::CheckSettings(),
            "PRINTER_IDLE_CONFIG_IV must be 16 ASCII letters or digits");
  ::unsetenv("PRINTER_IDLE_CONFIG_IV");
  // With both variables removed the defaults apply again, and the same text gives the same bytes
  // as at the beginning.
  EXPECT_EQ(ConfigCipher::Encrypt("text"), original);
}

struct PanelChoice {
  const char* name;
  std::string text;
  std::string previous;
  // Left empty where the choice must be made without drawing a number.
  std::optional<double> draw;  // the random fraction of the odds' sum
  std::string decided;
};

TEST_F(ConfigDeliveryTest, DecidePanel) {
  // The draw times the sum of the odds is a position along the panels. With odds 50 and 50, 0.75
  // is position 75, past A's range of 0 to 50, and gives B; 0.5 is position 50, where B's range
  // begins. A draw of 1.0 lies past the end and falls to the last panel whose odds are not 0.
  const PanelChoice cases[] = {
      {"no panels keeps NotSet", "", "NotSet", std::nullopt, "NotSet"},
      {"no panels keeps any name", "", "Gone", std::nullopt, "Gone"},
      {"an existing panel is kept even at odds 0", "panel A\npanel B 0", "B", std::nullopt, "B"},
      {"a vanished panel moves to the first", "panel A 0\npanel B", "Gone", std::nullopt, "A"},
      {"odds 50 and 0 give the first, also for a draw at the sum", "panel A 50\npanel B 0",
       "NotSet", 1.0, "A"},
      {"a draw at the sum skips trailing panels at odds 0", "panel A 1\npanel B 1\npanel C 0",
       "NotSet", 1.0, "B"},
      {"a draw at the start", "panel A 50\npanel B 50", "NotSet", 0.0, "A"},
      {"a draw in the second half", "panel A 50\npanel B 50", "NotSet", 0.75, "B"},
      {"a draw on the boundary goes to the next", "panel A 50\npanel B 50", "NotSet", 0.5, "B"},
      {"all odds 0 give the last", "panel A 0\npanel B 0\npanel C 0", "NotSet", 0.0, "C"},
  };
  Create("");
  for (const PanelChoice& c : cases) {
    // Each parse replaces the panels of the case before, so one manager serves the whole table.
    ConfigManager::ParseConfig(c.text);
    if (c.draw) random_->QueueFraction(*c.draw);
    EXPECT_EQ(manager_->DecidePanel(c.previous), c.decided) << c.name;
  }
  ConfigManager::ParseConfig("panel A\npanel B");
  // The override wins even though panel A exists and would otherwise be kept.
  manager_->PanelOverride = "B";
  EXPECT_EQ(manager_->DecidePanel("A"), "B");
}

}  // namespace

namespace {

TEST_F(ConfigDeliveryTest, ChangePromoSeedIsAConsoleCommandWhileTheComponentLives) {
  // Installed before the component is created, so the component finds the console and can register
  // its command.
  platform::ScopedService<platform::DebugConsole> console{
      std::make_shared<platform::DebugConsole>()};
  Create("");
  EXPECT_TRUE(console->Has("ChangePromoSeed"));
  EXPECT_TRUE(console->Execute("ChangePromoSeed false").ok);
  // Destroying the component has to remove the command too, or the console would keep a command
  // whose owner is gone.
  world_.reset();
  EXPECT_FALSE(console->Has("ChangePromoSeed"));
}

}  // namespace

namespace {

TEST(ConfigText, DecryptReadsUtf8WithoutItsByteOrderMark) {
  // The literal is split after the mark because a following 'a' would be read as another digit of
  // the hex escape. The mark at the start is dropped, while the two bytes of the accented letter
  // stay as they are.
  EXPECT_EQ(ConfigManager::Decrypt(ConfigManager::Encrypt("\xEF\xBB\xBF"
                                                          "a = \"\xC3\xA9\"")),
            "a = \"\xC3\xA9\"");
  // What is not UTF-8 reads as U+FFFD, one byte at a time; a mark inside the text stays.
  EXPECT_EQ(ConfigManager::Decrypt(ConfigManager::Encrypt("a\xFF\xC3z\xEF\xBB\xBF")),
            "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBB\xBF");
  // Sixteen bytes that were never ciphered: the failure arrives as an exception, not as unreadable
  // text.
  EXPECT_THROW(ConfigManager::Decrypt("0123456789abcdef"), std::exception);
}

}  // namespace
