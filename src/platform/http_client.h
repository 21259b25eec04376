// The HTTP client: GET with a time limit, HEAD with the response headers, POST with a body and
// headers. Requests run asynchronously; their callbacks run on the main thread from Poll(),
// which the frame loop calls once per frame, and never from inside the call that sent them.
// Each callback runs exactly once unless the request is aborted first, in which case it never
// runs.
//
// A response is ok when the transfer finished and the status is below 400. Otherwise `error`
// holds the reason as the game logs it: the transport's own text for a network failure
// ("Couldn't connect to server", "Timeout was reached: ..."), or the status line
// ("HTTP/1.1 404 Not Found") for an HTTP error; the body and headers of an HTTP error are kept.
// Redirects are followed (at most 5). HTTPS certificates are verified.
#pragma once

#include "platform/service_slot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Head, Post };

enum class HttpErrorKind { None, Network, Timeout, Http };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;  // sent as given
  std::string body;     // POST only
  // Whole-transfer limit in seconds, connection included; 0 or less: no limit.
  double timeoutSeconds = 0;
};

struct HttpResponse {
  bool ok = false;
  HttpErrorKind errorKind = HttpErrorKind::None;
  long status = 0;    // 0 when no response arrived
  std::string error;  // empty when ok
  std::string body;
  HttpHeaders headers;  // of the final response, in order, names as the server wrote them

  // The value of header [name] (case-insensitive), the last one when repeated.
  std::optional<std::string> Header(std::string_view name) const;
};

class HttpClient {
 public:
  using Id = uint64_t;
  using Callback = std::function<void(const HttpResponse&)>;

  virtual ~HttpClient() = default;

  // Starts [request]; [done] runs from a later Poll(). Returns an id for Abort.
  virtual Id Send(HttpRequest request, Callback done) = 0;
  // Cancels a request that has not completed; its callback will not run. Unknown ids are ignored.
  virtual void Abort(Id id) = 0;
  // Moves transfers on and runs the callbacks of the completed ones. Main thread only.
  virtual void Poll() = 0;
  // Requests sent and neither completed (callback run) nor aborted.
  virtual size_t Pending() const = 0;
  // Blocks up to [milliseconds] for network activity, for tools and tests that have no frame
  // loop; Poll() afterwards.
  virtual void WaitForActivity(int milliseconds) = 0;

  Id Get(std::string url, double timeoutSeconds, Callback done);
  Id Head(std::string url, double timeoutSeconds, Callback done);
  Id Post(std::string url, std::string body, HttpHeaders headers, double timeoutSeconds,
          Callback done);

  static HttpClient& Instance() { return ServiceSlot<HttpClient>::Get(); }
  static std::shared_ptr<HttpClient> MakeDefault();  // a CurlHttpClient
};

// The libcurl implementation (multi interface, driven by Poll on the main thread).
class CurlHttpClient : public HttpClient {
 public:
  // Bodies longer than this are cut off and the request fails as a network error, so a
  // misconfigured address cannot fill memory.
  static constexpr size_t kMaxBodyBytes = 64u << 20;

  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  Id Send(HttpRequest request, Callback done) override;
  void Abort(Id id) override;
  void Poll() override;
  size_t Pending() const override;
  void WaitForActivity(int milliseconds) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
