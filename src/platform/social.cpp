// The desktop social provider and the scripted double. Both answer asynchronously, from Poll(),
// as the real SDK does, so callers that assume a synchronous answer fail in tests too.
#include "platform/social.h"

#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/engine/log.h"
#include "platform/files.h"
#include "platform/http_client.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

bool IsAcceptableServiceUrl(std::string_view url) {
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7f) return false;
  if (url.rfind("https://", 0) == 0) return url.size() > 8;
  constexpr std::string_view kLocal = "http://127.0.0.1";
  if (url.rfind(kLocal, 0) != 0) return false;
  const std::string_view rest = url.substr(kLocal.size());
  return rest.empty() || rest[0] == ':' || rest[0] == '/';
}

// Works byte by byte, so a UTF-8 character becomes several groups: the two bytes C3 A9 give
// "%C3%A9". A space (0x20) gives "%20", not "+".
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte comes first. c is unsigned, so both indexes stay within 0 to 15
      // even for bytes above 0x7F.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The journal shares ownership of the Files service installed at this moment and keeps writing
// through it, even when another one is installed later.
std::shared_ptr<SocialSdk> SocialSdk::MakeDefault() {
  return MakeSocialFromEnvironment(std::make_shared<SdkJournal>(ServiceSlot<Files>::Shared()));
}

void QueuedSocialSdk::Poll() {
  // Callbacks may start new calls; those wait for the next Poll.
  std::vector<std::function<void()>> ready;
  // The swap empties pending_ before the first callback runs, so a Defer() from inside a callback
  // grows another vector than the one being looped over. Callbacks run in the order they were
  // queued.
  ready.swap(pending_);
  for (auto& callback : ready) callback();
}

// The journal line is written at the call, but IsInitialized() turns true only in the next Poll(),
// just before done runs.
void DesktopSocial::Initialize(InitCallback done) {
  journal_->Append("social", "Initialize");
  Defer([this, done = std::move(done)] {
    initialized_ = true;
    if (done) done();
  });
}

void DesktopSocial::ActivateApp() {
  journal_->Append("social", "ActivateApp");
}

static void JournalAppEvent(SdkJournal& journal, std::string_view name,
                            std::optional<float> valueToSum, const EventParameters& parameters) {
  nlohmann::json fields = {{"name", name}, {"parameters", ToJson(parameters)}};
  // The key is left out when there is no value, so a reader of the journal can tell "no value"
  // from a value of 0.
  if (valueToSum) fields["valueToSum"] = *valueToSum;
  journal.Append("social", "LogAppEvent", std::move(fields));
}

void DesktopSocial::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                const EventParameters& parameters) {
  JournalAppEvent(*journal_, name, valueToSum, parameters);
}

void DesktopSocial::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                             LoginCallback done) {
  journal_->Append("social", "LogInWithReadPermissions", {{"permissions", permissions}});
  Defer([this, done = std::move(done)] {
    SocialLoginResult result;
    if (identity_.userId.empty()) {
      result.error = "No local identity configured for the social login";
    } else {
      // Set before done runs, so the callback already sees IsLoggedIn() as true.
      loggedIn_ = true;
      result.resultEntries["user_id"] = identity_.userId;
    }
    if (done) done(result);
  });
}

void DesktopSocial::LogOut() {
  loggedIn_ = false;
  journal_->Append("social", "LogOut");
}

// The login state is checked when the queued answer runs, not at the call. A login and a graph
// request started in the same frame therefore both succeed: the login's callback was queued first
// and sets loggedIn_. The method is journaled but does not change the answer.
void DesktopSocial::GraphRequest(std::string_view path, std::string_view method,
                                 GraphCallback done) {
  journal_->Append("social", "GraphRequest", {{"path", path}, {"method", method}});
  // The path is copied because the caller's string_view may be gone by the time Poll() runs this.
  Defer([this, path = std::string(path), done = std::move(done)] {
    SocialGraphResult result;
    if (!loggedIn_) {
      result.error = "Not logged in";
    } else if (path.rfind("/me", 0) == 0) {
      result.result = {{"id", identity_.userId}, {"name", identity_.userName}};
    } else {
      result.error = "Unsupported graph path " + path;
    }
    if (done) done(result);
  });
}

void ScriptedSocial::Initialize(InitCallback done) {
  Defer([this, done = std::move(done)] {
    initialized = true;
    if (done) done();
  });
}

// The permissions are recorded at once, but loginAnswer is read in Poll(), so a test may still set
// it between the call and the Poll().
void ScriptedSocial::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              LoginCallback done) {
  loginPermissions.push_back(permissions);
  Defer([this, done = std::move(done)] {
    // The presence of the entry decides, not its value or the answer's error text.
    if (loginAnswer.resultEntries.count("user_id")) loggedIn = true;
    if (done) done(loginAnswer);
  });
}

// Records the path at the call and ignores the method. As with logins, graphAnswer is read when
// Poll() runs.
void ScriptedSocial::GraphRequest(std::string_view path, std::string_view, GraphCallback done) {
  graphPaths.emplace_back(path);
  Defer([this, done = std::move(done)] {
    if (done) done(graphAnswer);
  });
}

}  // namespace platform

// --- OAuth 2.0 sign-in for native apps ---

namespace platform {

namespace {

// Tested before each chunk is added, so a request can end somewhat above it: at most 8191 + 2048 =
// 10239 bytes. A request that reaches the limit is handled as it stands, without waiting for its
// end.
constexpr size_t kMaxCallbackRequestBytes = 8192;
// Used both as the backlog given to listen() and as the number of accepted connections held at a
// time.
constexpr int kMaxCallbackConnections = 8;

// The result is longer than the byte count, since Base64url writes 6 bits per character: 16 bytes
// give 22 characters and 32 bytes give 43.
std::string RandomToken(size_t bytes) {
  std::string raw(bytes, '\0');
  // RAND_bytes returns 1 only on success. Going on after a failure would turn the zero-filled
  // buffer into a predictable token, so this throws instead.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes for the sign-in");
  return OAuthSocial::Base64Url(raw);
}

// An unset variable and one set to nothing both come back as an empty string, so callers test only
// for empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Decodes form-style text: "a%20b+c" becomes "a b c". A "%" without two hex digits after it is
// kept as it is, so malformed input never fails.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // Both characters were checked as hex digits above, so stoi cannot throw here.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Splits on "&" and "=" before decoding, so an encoded "%26" inside a value does not cut it short.
// A name without "=" gets an empty value.
std::map<std::string, std::string> ParseQuery(std::string_view query) {
  std::map<std::string, std::string> values;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // emplace keeps the first value of a repeated name: "code=a&code=b" yields "a".
    values.emplace(PercentDecode(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return values;
}

// The reason an answer of the service gives: its "error_description" or "error" text, or its
// "error": {"message"} object, else the transport's text.
std::string ServiceError(const HttpResponse& response) {
  // The false argument turns off exceptions. A body that is not JSON gives a discarded value,
  // which is not an object, and the transport's text is used.
  nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    auto error = body.find("error");
    if (error != body.end() && error->is_object()) {
      auto message = error->find("message");
      if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
    auto description = body.find("error_description");
    if (description != body.end() && description->is_string())
      return description->get<std::string>();
    if (error != body.end() && error->is_string()) return error->get<std::string>();
  }
  return response.error.empty() ? "unreadable answer" : response.error;
}

// The text goes into the HTML without escaping, so callers pass fixed sentences and nothing taken
// from the request.
void SendPage(int fd, int status, std::string_view text) {
  const std::string body = "<!doctype html><meta charset=\"utf-8\"><title>Printer Idle</title><p>" +
                           std::string(text) + "</p>";
  const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            (status == 200 ? " OK" : " Not Found") +
                            "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  size_t sent = 0;
  while (sent < reply.size()) {
    // MSG_NOSIGNAL matters because a browser that has already closed the connection would
    // otherwise raise SIGPIPE, which ends the process by default.
    const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    // The socket does not block, so a full send buffer also ends up here. The page is then cut
    // short rather than the frame held up; the login's outcome does not depend on it.
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

// All state of one login. It exists from the opening of the browser until FinishLogin(), in two
// phases: waiting for the browser with the listener open, then exchanging the code with the
// listener closed. Destroying it closes whatever sockets remain.
struct OAuthSocial::Pending {
  LoginCallback done;
  std::string state;
  std::string verifier;
  std::string redirect;
  // Limits only the wait for the browser; Poll() does not look at it once exchanging is set.
  base::DateTime deadline;
  int listenFd = -1;
  struct Connection {
    int fd;
    std::string request;
  };
  std::vector<Connection> connections;
  bool exchanging = false;

  // May be called repeatedly: the list is cleared and listenFd goes back to -1, so the destructor
  // does not close a descriptor number that may by then belong to something else.
  void CloseListener() {
    for (const Connection& c : connections) ::close(c.fd);
    connections.clear();
    if (listenFd >= 0) ::close(listenFd);
    listenFd = -1;
  }
  ~Pending() { CloseListener(); }
};

// Checks in a fixed order and reports only the first problem, so a second bad setting shows up
// after the first is corrected.
const char* OAuthSocial::Settings::FirstBadSetting() const {
  if (appId.empty()) return kAppIdName;
  if (!IsAcceptableServiceUrl(authorizeUrl)) return kAuthorizeName;
  if (!IsAcceptableServiceUrl(tokenUrl)) return kTokenName;
  if (!IsAcceptableServiceUrl(graphUrl)) return kGraphName;
  return nullptr;
}

OAuthSocial::Settings OAuthSocial::Settings::FromEnvironment() {
  // Filled by position, so the order here must match the order of the fields in Settings.
  return {Env(kAppIdName), Env(kAuthorizeName), Env(kTokenName), Env(kGraphName)};
}

std::shared_ptr<SocialSdk> MakeSocialFromEnvironment(std::shared_ptr<SdkJournal> journal) {
  OAuthSocial::Settings settings = OAuthSocial::Settings::FromEnvironment();
  // The app id alone does not ask for OAuth, because the local provider uses it too. One address
  // is enough to ask: with only the token address and app id set, the warning names the authorize
  // setting and the local identity is used.
  const bool wantsOAuth =
      !settings.authorizeUrl.empty() || !settings.tokenUrl.empty() || !settings.graphUrl.empty();
  if (wantsOAuth) {
    if (const char* bad = settings.FirstBadSetting()) {
      engine::Log::Warning(
          "Social sign-in uses the local identity: the setting {} is missing or not valid", bad);
    } else {
      return std::make_shared<OAuthSocial>(std::move(journal), std::move(settings));
    }
  }
  return std::make_shared<DesktopSocial>(
      std::move(journal),
      DesktopSocial::Identity{settings.appId, Env("PRINTER_IDLE_SOCIAL_USER_ID"),
                              Env("PRINTER_IDLE_SOCIAL_USER_NAME")});
}

OAuthSocial::OAuthSocial(std::shared_ptr<SdkJournal> journal, Settings settings)
    : journal_(std::move(journal)), settings_(std::move(settings)) {}

// Defined here and not in the header because unique_ptr needs the complete Pending type to destroy
// it.
OAuthSocial::~OAuthSocial() = default;

// Each 3 bytes become 4 characters; a rest of 1 or 2 bytes becomes 2 or 3 characters. "Man" gives
// "TWFu", "Ma" gives "TWE" and "M" gives "TQ".
std::string OAuthSocial::Base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The leftover bytes take the same top positions as in a full group, so the missing low bits
    // are zero. For "M" (0x4D) the two indexes are 19 and 16, "T" and "Q".
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    if (rest == 2) out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// The SHA-256 digest is encoded as its 32 raw bytes, not as hex text, and so always gives 43
// characters.
std::string OAuthSocial::CodeChallenge(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
  return Base64Url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

void OAuthSocial::Initialize(InitCallback done) {
  // A null journal is allowed in this class and turns the journaling off, so each use is guarded
  // like this one.
  if (journal_) journal_->Append("social", "Initialize");
  Defer([this, done = std::move(done)] {
    initialized_ = true;
    if (done) done();
  });
}

void OAuthSocial::ActivateApp() {
  if (journal_) journal_->Append("social", "ActivateApp");
}

void OAuthSocial::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                              const EventParameters& parameters) {
  if (journal_) JournalAppEvent(*journal_, name, valueToSum, parameters);
}

// The listener is opened before the address is built, because the redirect has to name the port
// the system picked. pending_ is set only once everything is ready, so a failure before that
// leaves no login behind.
void OAuthSocial::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                           LoginCallback done) {
  if (journal_)
    journal_->Append("social", "LogInWithReadPermissions", {{"permissions", permissions}});
  // Moves done away, so it may run only once and each use returns straight after. The error still
  // arrives through Poll(), never from inside this call.
  auto fail = [this, &done](std::string error) {
    SocialLoginResult result;
    result.error = std::move(error);
    Defer([done = std::move(done), result] {
      if (done) done(result);
    });
  };
  // The refusal goes to the new caller alone; the login already under way keeps its listener and
  // callback.
  if (pending_) return fail("A sign-in is already waiting for the browser");
  if (const char* bad = settings_.FirstBadSetting())
    return fail(std::string("The sign-in setting ") + bad + " is missing or not valid");

  auto pending = std::make_unique<Pending>();
  // Non-blocking, because accept4() is tried from the frame loop and must return at once when no
  // browser has connected.
  pending->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname() below writes the chosen one back into
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (pending->listenFd < 0 ||
      ::bind(pending->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(pending->listenFd, kMaxCallbackConnections) != 0 ||
      ::getsockname(pending->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail(std::string("Cannot wait for the sign-in answer: ") + std::strerror(errno));
  }
  pending->state = RandomToken(16);
  pending->verifier = RandomToken(32);
  // Kept in Pending because the token request must repeat exactly the redirect address that the
  // authorize request carried.
  pending->redirect = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/callback";
  pending->deadline = Clock::Instance().UtcNow().AddSeconds(kLoginTimeoutSeconds);
  pending->done = std::move(done);

  std::string scope;
  // Joins with commas and no trailing one: "email" and "friends" become "email,friends".
  for (const std::string& p : permissions) scope += (scope.empty() ? "" : ",") + p;
  // The configured address may already hold a query, and a second "?" would not start a new
  // parameter.
  const char separator = settings_.authorizeUrl.find('?') == std::string::npos ? '?' : '&';
  // The state and the challenge need no encoding, since the Base64url characters are all
  // unreserved. Only the hash of the verifier goes through the browser; the verifier itself is
  // first sent in ExchangeCode().
  const std::string url = settings_.authorizeUrl + separator +
                          "response_type=code&client_id=" + PercentEncode(settings_.appId) +
                          "&redirect_uri=" + PercentEncode(pending->redirect) +
                          "&scope=" + PercentEncode(scope) + "&state=" + pending->state +
                          "&code_challenge=" + CodeChallenge(pending->verifier) +
                          "&code_challenge_method=S256";
  // Must come before OpenUrl(): FinishLogin() does nothing without a pending_, and the caller
  // would never hear of a browser that did not open.
  pending_ = std::move(pending);
  if (!AppInfo::Instance().OpenUrl(url)) {
    SocialLoginResult result;
    result.error = "Cannot open the browser for the sign-in";
    FinishLogin(std::move(result));
  }
}

// Stays filled during the token exchange, when IsListening() is already false.
std::string OAuthSocial::RedirectUri() const {
  return pending_ ? pending_->redirect : "";
}

bool OAuthSocial::IsListening() const {
  return pending_ && pending_->listenFd >= 0;
}

// The common end of each login that got as far as pending_. The callback is moved out before
// reset() destroys its holder, and since pending_ is empty when it runs, it may start a new login.
// References into Pending are dead after this call.
void OAuthSocial::FinishLogin(SocialLoginResult result) {
  if (!pending_) return;
  LoginCallback done = std::move(pending_->done);
  pending_.reset();
  Defer([done = std::move(done), result = std::move(result)] {
    if (done) done(result);
  });
}

void OAuthSocial::Poll() {
  if (pending_ && !pending_->exchanging) {
    PollListener();
    // Checked after the listener, so an answer that arrives in the last frame still counts.
    // pending_ is tested again because PollListener() may have finished the login.
    if (pending_ && !pending_->exchanging && Clock::Instance().UtcNow() >= pending_->deadline) {
      SocialLoginResult result;
      result.cancelled = true;
      result.error = "The sign-in was not completed in time";
      FinishLogin(std::move(result));
    }
  }
  // Runs last, so a login that ended above reports to its caller in this same Poll().
  QueuedSocialSdk::Poll();
}

// Needs a pending_ that is still waiting for the browser. Takes in new connections, reads what has
// arrived on each without blocking, and ends at the first request for the callback path.
void OAuthSocial::PollListener() {
  Pending& p = *pending_;
  while (static_cast<int>(p.connections.size()) < kMaxCallbackConnections) {
    const int fd = ::accept4(p.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    p.connections.push_back({fd, {}});
  }
  // i advances only when a connection is kept; after an erase the next one has moved into the same
  // index.
  for (size_t i = 0; i < p.connections.size();) {
    auto& c = p.connections[i];
    char buffer[2048];
    ssize_t n;
    while ((n = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0 &&
           c.request.size() < kMaxCallbackRequestBytes)
      c.request.append(buffer, static_cast<size_t>(n));
    // recv() returns 0 when the peer has closed. errno means something only when n is negative,
    // and EAGAIN then just says that no more data is here yet.
    const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    const size_t end = c.request.find("\r\n\r\n");
    // A request may arrive in pieces, so an unfinished one stays in the list with its text until a
    // later Poll().
    if (end == std::string::npos && !closed && c.request.size() < kMaxCallbackRequestBytes) {
      ++i;
      continue;
    }
    // "GET /callback?... HTTP/1.1"
    const std::string line = c.request.substr(0, c.request.find("\r\n"));
    // Copied out because the erase below ends the reference c. Once out of the list, the
    // descriptor is closed only here and not again by CloseListener().
    const int fd = c.fd;
    p.connections.erase(p.connections.begin() + static_cast<std::ptrdiff_t>(i));
    const size_t sp1 = line.find(' ');
    const size_t sp2 = line.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    // For "GET /callback?code=a&state=b HTTP/1.1" the spaces are at 3 and 28, so the target is the
    // 24 characters between them.
    const std::string target = sp1 == std::string::npos || sp2 == std::string::npos
                                   ? ""
                                   : line.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t q = target.find('?');
    // Other requests, such as a browser asking for a page icon, get a 404 and leave the login
    // waiting.
    if (line.rfind("GET ", 0) != 0 || target.substr(0, q) != "/callback") {
      SendPage(fd, 404, "Nothing here.");
      ::close(fd);
      continue;
    }
    auto query = ParseQuery(q == std::string::npos ? "" : std::string_view(target).substr(q + 1));
    SocialLoginResult result;
    // Compared first, so an error or code in an answer with the wrong state is not used. A missing
    // state reads as empty and cannot match the 22-character token. A mismatch ends the login too.
    if (query["state"] != p.state) {
      result.error = "The sign-in answer does not belong to this sign-in (state mismatch)";
    } else if (!query["error"].empty()) {
      // "access_denied" is OAuth's code for a player who said no, so it counts as a cancellation;
      // other codes are plain errors.
      result.cancelled = query["error"] == "access_denied";
      result.error = "The sign-in was refused: " + query["error"];
    } else if (query["code"].empty()) {
      result.error = "The sign-in answer has no code";
    }
    SendPage(fd, 200,
             result.error.empty() ? "Signed in. You can close this page and return to the game."
                                  : "The sign-in did not complete. You can close this page.");
    ::close(fd);
    p.CloseListener();  // one shot: nothing else is accepted for this sign-in
    if (!result.error.empty()) {
      FinishLogin(std::move(result));
      return;
    }
    ExchangeCode(query["code"]);
    return;
  }
}

void OAuthSocial::ExchangeCode(const std::string& code) {
  // Stops Poll() from using the closed listener and the browser deadline. pending_ stays set, so a
  // second login is refused; the request has its own time limit.
  pending_->exchanging = true;
  const std::string form = "grant_type=authorization_code&code=" + PercentEncode(code) +
                           "&redirect_uri=" + PercentEncode(pending_->redirect) +
                           "&client_id=" + PercentEncode(settings_.appId) +
                           "&code_verifier=" + PercentEncode(pending_->verifier);
  std::weak_ptr<bool> alive = alive_;
  HttpClient::Instance().Post(
      settings_.tokenUrl, form,
      {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
      kRequestTimeoutSeconds, [this, alive](const HttpResponse& response) {
        // Must come before any use of this, which may point to a destroyed object by now. alive_
        // goes away with the object, which makes the weak pointer expire.
        if (alive.expired()) return;
        SocialLoginResult result;
        nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
        std::string token, userId;
        if (response.ok && body.is_object()) {
          if (auto t = body.find("access_token"); t != body.end() && t->is_string())
            token = t->get<std::string>();
          if (auto u = body.find("user_id"); u != body.end()) {
            if (u->is_string()) userId = u->get<std::string>();
            // Some services send the id as a number: 12345 becomes "12345", the same form as a
            // string id.
            if (u->is_number_integer()) userId = std::to_string(u->get<int64_t>());
          }
        }
        if (!response.ok) {
          result.error = "Token error: " + ServiceError(response);
        } else if (token.empty() || userId.empty()) {
          result.error = "Token error: the answer has no access_token or user_id";
        } else {
          // Stored only when the user id is there as well, and before FinishLogin(), so the login
          // callback already sees IsLoggedIn() as true.
          token_ = std::move(token);
          result.resultEntries["user_id"] = userId;
        }
        FinishLogin(std::move(result));
      });
}

// A login under way is reported to its caller as cancelled, with an empty error text, in the next
// Poll().
void OAuthSocial::LogOut() {
  token_.clear();
  if (pending_) {
    SocialLoginResult result;
    result.cancelled = true;
    FinishLogin(std::move(result));
  }
  if (journal_) journal_->Append("social", "LogOut");
}

void OAuthSocial::GraphRequest(std::string_view path, std::string_view method, GraphCallback done) {
  if (journal_) journal_->Append("social", "GraphRequest", {{"path", path}, {"method", method}});
  // Unlike DesktopSocial, this checks the login at the call, so a request made before the login
  // completes fails. A missing login is reported ahead of a wrong method.
  if (token_.empty() || method != "GET") {
    SocialGraphResult result;
    result.error = token_.empty() ? "Not logged in" : "Only GET graph requests are supported";
    Defer([done = std::move(done), result] {
      if (done) done(result);
    });
    return;
  }
  HttpRequest request;
  request.method = HttpMethod::Get;
  // Joined without a separator, so the slash between address and path has to come from one of the
  // two.
  request.url = settings_.graphUrl + std::string(path);
  request.headers = {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}};
  request.timeoutSeconds = kRequestTimeoutSeconds;
  std::weak_ptr<bool> alive = alive_;
  HttpClient::Instance().Send(
      std::move(request), [this, alive, done = std::move(done)](const HttpResponse& response) {
        if (alive.expired()) return;
        SocialGraphResult result;
        nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
        if (!response.ok) {
          result.error = ServiceError(response);
        } else if (!body.is_object()) {
          result.error = "The graph answer is not readable";
        } else {
          result.result = std::move(body);
        }
        // Deferred even though the answer has arrived, so done runs from Poll() whenever the HTTP
        // client calls back. done is copied because captures are const in a lambda that is not
        // mutable.
        Defer([done, result = std::move(result)] {
          if (done) done(result);
        });
      });
}

}  // namespace platform
