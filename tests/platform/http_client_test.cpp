/*
 * Runs the curl-based HTTP client against a small server on the loopback address, so real sockets,
 * redirects and time limits are involved. A request is queued with a callback, and the callback
 * runs from Poll on the test's own thread; PollUntil stands in for the frame loop that would drive
 * it. The callbacks store the response in a local optional, which the checks then read. Failures
 * arrive through the same callback, told apart by errorKind.
 */
#include "platform/http_client.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using platform::CurlHttpClient;
using platform::HttpClient;
using platform::HttpErrorKind;
using platform::HttpResponse;

// A real HTTP server on 127.0.0.1 on a free port, serving from its own thread.
class LocalServer {
 public:
  LocalServer() {
    // Routes are registered before the server thread starts, so no request can meet a half-filled
    // table.
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello config", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 0.2 second limit in the timeout test, and slow enough to still be under
      // way when the abort test cancels it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    server_.Get("/moved",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    // httplib answers HEAD from the GET handlers, so this route serves the HEAD test; the body set
    // here must not reach the client.
    server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "Tue, 22 Dec 2026 22:12:51 GMT");
      res.set_header("X-Extra", "1");
      res.set_content("root body", "text/html");
    });
    server_.Post("/sync", [](const httplib::Request& req, httplib::Response& res) {
      // The request body is pasted in unquoted, so the reply is valid JSON only if the body is.
      // Echoing the content type and uid lets one comparison cover body, header and query.
      res.set_content("{\"got\":" + req.body + ",\"type\":\"" +
                          req.get_header_value("Content-Type") + "\",\"query\":\"" +
                          req.get_param_value("uid") + "\"}",
                      "application/json");
    });
    // Binding happens before the thread starts, so the port is known and connections can queue
    // before the accept loop runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the accept loop has started would be lost and join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server_.stop();
    // The join must follow stop, which ends the accept loop; destroying a thread that is still
    // joinable would terminate the program.
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Polls like the frame loop until [response] is filled, for at most five seconds.
void PollUntil(CurlHttpClient& client, const std::optional<HttpResponse>& response) {
  // A steady clock, so a change of the system time cannot stretch or cut the wait.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!response && std::chrono::steady_clock::now() < give_up) {
    // Sleeps at most 20 ms at a time, so the deadline is looked at again even when nothing
    // arrives.
    client.WaitForActivity(20);
    client.Poll();
  }
  ASSERT_TRUE(response) << "request did not complete";
}

TEST(HttpClient, GetCompletesOnlyFromPoll) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get(server.Url("/text"), 5, [&](const HttpResponse& r) { response = r; });
  // Even a fast local reply must wait for Poll, so a caller can finish its own setup after Get
  // returns.
  EXPECT_FALSE(response);
  EXPECT_EQ(client.Pending(), 1u);
  PollUntil(client, response);
  EXPECT_TRUE(response->ok);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "hello config");
  EXPECT_EQ(response->error, "");
  EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClient, HeadGivesResponseHeadersWithoutBody) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Head(server.Url("/"), 5, [&](const HttpResponse& r) { response = r; });
  PollUntil(client, response);
  EXPECT_TRUE(response->ok);
  // Header names match in any letter case, and an absent header gives an empty optional, not an
  // empty string.
  EXPECT_EQ(response->Header("date"), "Tue, 22 Dec 2026 22:12:51 GMT");
  EXPECT_EQ(response->Header("X-EXTRA"), "1");
  EXPECT_FALSE(response->Header("X-Absent"));
  EXPECT_EQ(response->body, "");
}

TEST(HttpClient, PostSendsBodyAndHeaders) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Post(server.Url("/sync?gid=app&uid=42"), "[{\"name\":\"Prestige\",\"value\":1.5}]",
              {{"Content-Type", "application/json"}}, 15,
              [&](const HttpResponse& r) { response = r; });
  PollUntil(client, response);
  EXPECT_TRUE(response->ok);
  EXPECT_EQ(response->body,
            "{\"got\":[{\"name\":\"Prestige\",\"value\":1.5}],\"type\":\"application/"
            "json\",\"query\":\"42\"}");
}

TEST(HttpClient, RedirectsAreFollowed) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get(server.Url("/moved"), 5, [&](const HttpResponse& r) { response = r; });
  PollUntil(client, response);
  EXPECT_TRUE(response->ok);
  // The body is that of the target, so the redirect itself never surfaces as a response.
  EXPECT_EQ(response->body, "hello config");
}

TEST(HttpClient, HttpErrorKeepsStatusLineAndBody) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get(server.Url("/missing"), 5, [&](const HttpResponse& r) { response = r; });
  PollUntil(client, response);
  // The transfer itself succeeded, but a 404 still counts as not ok. Status and body are kept so
  // that a caller can read the server's explanation.
  EXPECT_FALSE(response->ok);
  EXPECT_EQ(response->errorKind, HttpErrorKind::Http);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(response->body, "no such file");
}

TEST(HttpClient, TimeLimitEndsASlowRequest) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get(server.Url("/slow"), 0.2, [&](const HttpResponse& r) { response = r; });
  PollUntil(client, response);
  EXPECT_FALSE(response->ok);
  EXPECT_EQ(response->errorKind, HttpErrorKind::Timeout);
  // rfind with position 0 matches only at the start, so this is a prefix test; libcurl may add
  // details after it.
  EXPECT_EQ(response->error.rfind("Timeout was reached", 0), 0u) << response->error;
}

TEST(HttpClient, RefusedConnectionIsANetworkError) {
  // A port that was free a moment ago and has nobody listening now: bound, never listened on.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Zeroed, so the port is 0 and bind lets the kernel choose a free one; getsockname then reads it
  // back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t length = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  const int port = ntohs(addr.sin_port);
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get("http://127.0.0.1:" + std::to_string(port) + "/", 5,
             [&](const HttpResponse& r) { response = r; });
  // The socket stays open until the request is over, so no other process can take the port and
  // answer.
  PollUntil(client, response);
  ::close(fd);
  EXPECT_FALSE(response->ok);
  EXPECT_EQ(response->errorKind, HttpErrorKind::Network);
  // No response ever arrived, so there is no HTTP status to report.
  EXPECT_EQ(response->status, 0);
  EXPECT_EQ(response->error.rfind("Couldn't connect to server", 0), 0u) << response->error;
}

TEST(HttpClient, NonWebAddressesFailAsynchronously) {
  CurlHttpClient client;
  std::optional<HttpResponse> response;
  client.Get("file:///etc/passwd", 5, [&](const HttpResponse& r) { response = r; });
  // Even an address refused up front is not reported from inside Get; callers see one order of
  // events for each outcome.
  EXPECT_FALSE(response);
  PollUntil(client, response);
  EXPECT_FALSE(response->ok);
  EXPECT_EQ(response->errorKind, HttpErrorKind::Network);
  EXPECT_EQ(response->body, "");
}

TEST(HttpClient, AbortedRequestNeverCallsBack) {
  LocalServer server;
  CurlHttpClient client;
  bool aborted_called = false;
  std::optional<HttpResponse> other;
  auto id = client.Get(server.Url("/slow"), 5, [&](const HttpResponse&) { aborted_called = true; });
  client.Get(server.Url("/text"), 5, [&](const HttpResponse& r) { other = r; });
  // Gives both requests a chance to start, so the abort hits one that may already be on the wire.
  client.Poll();
  client.Abort(id);
  // The aborted request leaves the count at once, without another Poll, and the other one stays.
  EXPECT_EQ(client.Pending(), 1u);
  PollUntil(client, other);
  EXPECT_TRUE(other->ok);
  EXPECT_FALSE(aborted_called);
  client.Abort(id);  // a second abort of the same id is harmless
}

TEST(HttpClient, CallbackMayAbortARequestCompletedInTheSameFrame) {
  CurlHttpClient client;
  int calls = 0;
  // Declared ahead so that the first callback can capture it by reference. The callback runs no
  // earlier than Poll, by which time the real id has been assigned.
  HttpClient::Id second = 0;
  // Both requests fail before reaching the network, so both complete in the first Poll.
  client.Get("gopher://127.0.0.1/", 5, [&](const HttpResponse&) {
    ++calls;
    client.Abort(second);
  });
  second = client.Get("gopher://127.0.0.1/", 5, [&](const HttpResponse&) { ++calls; });
  client.Poll();
  EXPECT_EQ(client.Pending(), 0u);
  // The first callback aborts the second request after it has finished but before its callback
  // ran, so that callback must be dropped; delivering it anyway would give 2.
  EXPECT_EQ(calls, 1);
}

TEST(HttpClient, CallbackMaySendTheNextRequest) {
  LocalServer server;
  CurlHttpClient client;
  std::optional<HttpResponse> second;
  // Poll must cope with a request being added while it is delivering results. The inner callback
  // captures only second, which outlives the outer callback.
  client.Get(server.Url("/missing"), 5, [&](const HttpResponse&) {
    client.Get(server.Url("/text"), 5, [&](const HttpResponse& r) { second = r; });
  });
  PollUntil(client, second);
  EXPECT_EQ(second->body, "hello config");
}

}  // namespace
