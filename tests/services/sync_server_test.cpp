// The cloud save server binary on its own, spoken to in raw HTTP: the digest check, per-player
// rows merged by the larger value, the answer's fields, and the guards (parameters, body shape,
// body size, rate per address, start-up settings).
#include "platform/crypto.h"
#include "services/sync_server_process.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Signs requests as the server expects, with an MD5 over body, uid, gid and shared text, and
// checks what comes back from a freshly started server. Sync() builds a correctly signed query and
// goes through Push(), which sends any query unchanged, so refusal tests call Push() directly.
// Each test owns its server and database, so rows and rate counts do not leak between tests. The
// last test runs the binary through the shell instead, because there it must exit before it
// listens.
std::string Digest(const std::string& body, const std::string& uid, const std::string& gid,
                   const std::string& secret = SyncServerProcess::kSecret) {
  return platform::Crypto::Md5Hex(body + "-" + uid + "-" + gid + "-" + secret);
}

// A status of 0 means that no HTTP answer arrived at all.
struct Reply {
  int status = 0;
  nlohmann::json json;
};

Reply Push(const SyncServerProcess& server, const std::string& query, const std::string& body) {
  httplib::Client client("127.0.0.1", server.Port());
  auto res = client.Post(("/sync" + query).c_str(), body, "application/json");
  Reply reply;
  if (!res) return reply;
  reply.status = res->status;
  // With exceptions turned off, a body that is not JSON gives a discarded value, so refusals with
  // plain text can still be checked by status.
  reply.json = nlohmann::json::parse(res->body, nullptr, false);
  return reply;
}

// The digest covers the exact bytes of the body, so the same string must be signed and sent. The
// uid goes into the query unescaped and has to be plain text.
Reply Sync(const SyncServerProcess& server, const std::string& uid, const std::string& body) {
  return Push(server, "?gid=g1&uid=" + uid + "&c=" + Digest(body, uid, "g1"), body);
}

TEST(SyncServerTest, RowsPerPlayerMergeByTheLargerValue) {
  SyncServerProcess server;
  Reply first =
      Sync(server, "ann", R"([{"name":"Prestige","value":2},{"name":"OpenHours","value":4}])");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.json["changed"], true);
  // JSON arrays compare in order, so this also pins the order of the entries. Numbers compare by
  // value: 2 and 2.0 are equal here.
  EXPECT_EQ(first.json["save"],
            nlohmann::json::parse(
                R"([{"name":"Prestige","value":2.0},{"name":"OpenHours","value":4.0}])"));
  ASSERT_TRUE(first.json["uid"].is_string());

  // Lower and equal values change nothing; a higher one and a new name do.
  Reply same =
      Sync(server, "ann", R"([{"name":"Prestige","value":1},{"name":"OpenHours","value":4}])");
  EXPECT_EQ(same.json["changed"], false);
  EXPECT_EQ(same.json["save"], first.json["save"]);
  EXPECT_EQ(same.json["uid"], first.json["uid"]);
  // Prestige is left out of this request but stays in the answer: the merge adds to the stored row
  // and does not replace it. OpenHours goes from 4 to 6, and NoIVs is appended.
  Reply raised =
      Sync(server, "ann", R"([{"name":"OpenHours","value":6},{"name":"NoIVs","value":1}])");
  EXPECT_EQ(raised.json["changed"], true);
  EXPECT_EQ(
      raised.json["save"],
      nlohmann::json::parse(R"([{"name":"Prestige","value":2.0},{"name":"OpenHours","value":6.0},
                                      {"name":"NoIVs","value":1.0}])"));

  // Another player has a row of their own.
  Reply bob = Sync(server, "bob", "[]");
  // An empty list adds nothing, so it works as a plain read of the row.
  EXPECT_EQ(bob.json["save"], nlohmann::json::array());
  EXPECT_NE(bob.json["uid"], first.json["uid"]);
}

TEST(SyncServerTest, RequestsThatFailTheChecksAreRefusedAndStoreNothing) {
  // The oversized body is 302 bytes, over this limit of 256, while the other bodies fit.
  SyncServerProcess server({"--max-body", "256"});
  const std::string body = R"([{"name":"Prestige","value":9}])";
  struct Case {
    const char* name;
    std::string query, body;
    int status;
  };
  const std::string big = "[" + std::string(300, ' ') + "]";
  // The badly shaped and oversized bodies carry correct digests, so their refusal cannot come from
  // the 403 check.
  const Case cases[] = {
      {"no digest", "?gid=g1&uid=ann", body, 400},
      {"no uid", "?gid=g1&c=" + Digest(body, "", "g1"), body, 400},
      {"wrong digest", "?gid=g1&uid=ann&c=" + Digest(body, "ann", "g1", "another-secret"), body,
       403},
      {"digest of another player", "?gid=g1&uid=ann&c=" + Digest(body, "bob", "g1"), body, 403},
      {"digest of another body", "?gid=g1&uid=ann&c=" + Digest(body + " ", "ann", "g1"), body, 403},
      {"not a list", "?gid=g1&uid=ann&c=" + Digest("{}", "ann", "g1"), "{}", 400},
      {"negative value", "?gid=g1&uid=ann&c=" + Digest(R"([{"name":"A","value":-1}])", "ann", "g1"),
       R"([{"name":"A","value":-1}])", 400},
      {"nameless entry", "?gid=g1&uid=ann&c=" + Digest(R"([{"name":"","value":1}])", "ann", "g1"),
       R"([{"name":"","value":1}])", 400},
      {"too large", "?gid=g1&uid=ann&c=" + Digest(big, "ann", "g1"), big, 413},
  };
  for (const Case& c : cases) EXPECT_EQ(Push(server, c.query, c.body).status, c.status) << c.name;
  // The signed cases are for ann, so an entry that slipped through would show in this row.
  Reply stored = Sync(server, "ann", "[]");
  ASSERT_EQ(stored.status, 200);
  EXPECT_EQ(stored.json["save"], nlohmann::json::array()) << "a refused request was stored";
  EXPECT_EQ(server.Log().find(SyncServerProcess::kSecret), std::string::npos);
}

TEST(SyncServerTest, AnAddressPastItsBurstIsRateLimited) {
  SyncServerProcess server({"--burst", "3", "--rate", "1"});
  std::vector<int> statuses;
  // Each Sync() opens a new client, so the count must hold across connections: three pass, and the
  // fourth and fifth get 429.
  for (int i = 0; i < 5; ++i) statuses.push_back(Sync(server, "ann", "[]").status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
  EXPECT_NE(server.Log().find("-> 429 rate limited"), std::string::npos);
}

TEST(SyncServerTest, StartUpRefusesAMissingSecretOrABadAddress) {
  struct Case {
    const char* name;
    std::string command;
  };
  const std::string bin = PI_SYNC_SERVER;
  const Case cases[] = {
      {"no secret", "env -u PRINTER_IDLE_SYNC_SECRET " + bin + " --db /nonexistent/x.db"},
      {"short secret", "PRINTER_IDLE_SYNC_SECRET=short " + bin + " --db /nonexistent/x.db"},
      {"bad listen", std::string("PRINTER_IDLE_SYNC_SECRET=") + SyncServerProcess::kSecret + " " +
                         bin + " --db /nonexistent/x.db --listen nowhere"},
      {"no db", bin},
  };
  for (const Case& c : cases) {
    // system() returns a wait status, not an exit code; WEXITSTATUS means something only after
    // WIFEXITED holds.
    const int status = std::system((c.command + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.name;
  }
}

}  // namespace
