// HTTP on libcurl's multi interface, without threads: every Poll() lets curl move all transfers
// as far as they go without blocking, then hands the finished ones to their callbacks. The game
// polls once per frame, which is plenty for a configuration text and a few Date headers.
#include "platform/http_client.h"

#include "base/ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace platform {
namespace {

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (base::EqualsIgnoreCaseAscii(it->first, name)) return it->second;
  return std::nullopt;
}

HttpClient::Id HttpClient::Get(std::string url, double timeoutSeconds, Callback done) {
  return Send({HttpMethod::Get, std::move(url), {}, {}, timeoutSeconds}, std::move(done));
}

HttpClient::Id HttpClient::Head(std::string url, double timeoutSeconds, Callback done) {
  return Send({HttpMethod::Head, std::move(url), {}, {}, timeoutSeconds}, std::move(done));
}

HttpClient::Id HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                                double timeoutSeconds, Callback done) {
  return Send(
      {HttpMethod::Post, std::move(url), std::move(headers), std::move(body), timeoutSeconds},
      std::move(done));
}

std::shared_ptr<HttpClient> HttpClient::MakeDefault() {
  return std::make_shared<CurlHttpClient>();
}

struct CurlHttpClient::Impl {
  struct Transfer {
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;  // owns the POST body curl reads from
    HttpResponse response;
    Callback done;
    std::string statusLine;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
      if (easy) curl_easy_cleanup(easy);
      curl_slist_free_all(headerList);
    }
  };

  CURLM* multi = nullptr;
  Id nextId = 1;
  std::map<Id, std::unique_ptr<Transfer>> active;
  // Requests that failed before reaching curl; they complete at the next Poll like any other.
  std::vector<std::unique_ptr<Transfer>> failedEarly;
  // The completed transfers whose callbacks Poll is running, so that a callback can still abort
  // a request whose turn has not come yet.
  std::vector<std::unique_ptr<Transfer>>* dispatching = nullptr;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->response.body.size() + n > kMaxBodyBytes) {
      t->tooLarge = true;
      return 0;  // makes curl stop with a write error
    }
    t->response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response begins (after a redirect or an interim 100): its headers replace the last.
      t->statusLine = std::string(base::TrimAscii(line));
      t->response.headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      t->response.headers.emplace_back(std::string(base::TrimAscii(line.substr(0, colon))),
                                       std::string(base::TrimAscii(line.substr(colon + 1))));
    }
    return size * count;
  }

  void Finish(Transfer& t, CURLcode result) {
    HttpResponse& r = t.response;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (t.tooLarge) {
      r.errorKind = HttpErrorKind::Network;
      r.error = "Response body larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
      r.errorKind =
          result == CURLE_OPERATION_TIMEDOUT ? HttpErrorKind::Timeout : HttpErrorKind::Network;
      r.error = curl_easy_strerror(result);
      if (t.errorBuffer[0] != '\0') r.error += std::string(": ") + t.errorBuffer;
    } else if (status >= 400) {
      r.errorKind = HttpErrorKind::Http;
      r.error = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
    } else {
      r.ok = true;
    }
  }
};

CurlHttpClient::CurlHttpClient() : impl_(std::make_unique<Impl>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& [id, t] : impl_->active) curl_multi_remove_handle(impl_->multi, t->easy);
  impl_->active.clear();
  curl_multi_cleanup(impl_->multi);
}

HttpClient::Id CurlHttpClient::Send(HttpRequest request, Callback done) {
  auto t = std::make_unique<Impl::Transfer>();
  t->id = impl_->nextId++;
  t->request = std::move(request);
  t->done = std::move(done);
  const Id id = t->id;
  t->easy = curl_easy_init();
  if (!t->easy) {
    t->response.errorKind = HttpErrorKind::Network;
    t->response.error = "Cannot create a transfer";
    impl_->failedEarly.push_back(std::move(t));
    return id;
  }
  CURL* e = t->easy;
  const HttpRequest& rq = t->request;
  curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // Addresses come from configuration: only web protocols, also after a redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "printer-idle");
  if (rq.timeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1.0, rq.timeoutSeconds * 1000.0)));
  switch (rq.method) {
    case HttpMethod::Get:
      break;
    case HttpMethod::Head:
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
    case HttpMethod::Post:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, rq.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
      // No waiting for an interim "100 Continue" the server may never send.
      t->headerList = curl_slist_append(t->headerList, "Expect:");
      break;
  }
  for (const auto& [name, value] : rq.headers)
    t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
  if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  if (CURLMcode rc = curl_multi_add_handle(impl_->multi, e); rc != CURLM_OK) {
    t->response.errorKind = HttpErrorKind::Network;
    t->response.error = curl_multi_strerror(rc);
    impl_->failedEarly.push_back(std::move(t));
    return id;
  }
  impl_->active.emplace(id, std::move(t));
  return id;
}

void CurlHttpClient::Abort(Id id) {
  auto it = impl_->active.find(id);
  if (it != impl_->active.end()) {
    curl_multi_remove_handle(impl_->multi, it->second->easy);
    impl_->active.erase(it);
    return;
  }
  std::erase_if(impl_->failedEarly, [&](const auto& t) { return t->id == id; });
  if (impl_->dispatching)
    for (auto& t : *impl_->dispatching)
      if (t->id == id) t->done = nullptr;
}

void CurlHttpClient::Poll() {
  std::vector<std::unique_ptr<Impl::Transfer>> ready;
  ready.swap(impl_->failedEarly);
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Impl::Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    CURLcode result = msg->data.result;
    curl_multi_remove_handle(impl_->multi, msg->easy_handle);
    auto it = impl_->active.find(t->id);
    impl_->Finish(*t, result);
    ready.push_back(std::move(it->second));
    impl_->active.erase(it);
  }
  // Callbacks last: they may send or abort requests, which must not disturb the loop above.
  struct Dispatch {
    Impl& impl;
    ~Dispatch() { impl.dispatching = nullptr; }  // also when a callback throws
  } guard{*impl_};
  impl_->dispatching = &ready;
  for (auto& t : ready) {
    // Moved out first: a callback that aborts its own request must not destroy itself.
    Callback done = std::move(t->done);
    t->done = nullptr;
    if (done) done(t->response);
  }
}

size_t CurlHttpClient::Pending() const {
  return impl_->active.size() + impl_->failedEarly.size();
}

void CurlHttpClient::WaitForActivity(int milliseconds) {
  if (impl_->active.empty()) return;
  curl_multi_poll(impl_->multi, nullptr, 0, milliseconds, nullptr);
}

}  // namespace platform
