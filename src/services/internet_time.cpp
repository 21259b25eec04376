/*
 * Keeps the current time as read from the Date header of a web server and carried forward by the
 * device's tick count, not its wall clock. RefreshTime starts a measurement, SyncTime picks a
 * random source, Attempt sends the request, and OnAnswer stores the anchor, tries the next source
 * or schedules a retry. Update and MeasuredNow compare both device clocks with the anchor and stop
 * using it when they disagree. _generation tells which measurement an answer belongs to.
 */
#include "services/internet_time.h"

#include "economy/idle_manager_base.h"
#include "platform/clock.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/random.h"
#include "platform/reachability.h"

#include <charconv>
#include <cmath>

InternetTime* InternetTime::_instance = nullptr;

const std::vector<std::string> InternetTime::reputableSites = {
    "https://www.google.com",   "https://www.bing.com",     "https://www.youtube.com",
    "https://www.facebook.com", "https://www.yahoo.com",    "https://www.wikipedia.org",
    "https://duckduckgo.com",   "https://www.facebook.com", "https://www.cloudflare.com",
};

namespace {

constexpr int64_t kTicksPerMs = base::TimeSpan::kTicksPerMillisecond;

std::string Trimmed(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace

InternetTime::InternetTime() {
  _instance = this;
  TrustedTimePort::SetInstance(this);
}

InternetTime::~InternetTime() {
  TrustedTimePort::Clear(this);
  if (_instance == this) _instance = nullptr;
}

void InternetTime::Start() {
  RefreshTime();
}

// The callbacks of the request and of the retry both capture this, so neither may outlive the
// component.
void InternetTime::OnDestroy() {
  CancelRequest();
  CancelRetry();
}

void InternetTime::Update() {
  if (_request) platform::HttpClient::Instance().Poll();
  // A clock moved while the game runs, or a sleep: the anchor no longer tells the time.
  if (_synched && ClocksDisagree()) {
    engine::Log::Warning("Trusted time dropped: the device clock moved; measuring again");
    Drop();
    RefreshTime();
  }
}

void InternetTime::OnApplicationPause(bool paused) {
  if (paused) {
    // The clock may change while away; whatever was measuring belongs to the old session.
    Drop();
    CancelRetry();
    _loading = true;
  } else {
    // Drop has cleared _synched and _request on pause, so the early return in RefreshTime does not
    // apply and a new measurement can begin.
    RefreshTime();
  }
}

// Compares the time elapsed since the anchor on two clocks. If the ticks advanced 60 s while the
// wall clock moved 3660 s, they differ by 3600 s; a clock set back counts the same through abs.
bool InternetTime::ClocksDisagree() const {
  const platform::Clock& clock = platform::Clock::Instance();
  double byTicks = static_cast<double>(clock.TickCount() - _anchorTickMs) / 1000.0;
  double byWall = (clock.UtcNow() - _anchorWallUtc).TotalSeconds();
  return std::abs(byWall - byTicks) > kMaxDriftSeconds;
}

std::optional<base::DateTime> InternetTime::MeasuredNow() const {
  // Checked here as well, because a caller may ask before Update has noticed the jump.
  if (!_synched || ClocksDisagree()) return std::nullopt;
  int64_t elapsedMs = platform::Clock::Instance().TickCount() - _anchorTickMs;
  return _serverUtc.AddTicks(elapsedMs * kTicksPerMs).ToLocalTime();
}

std::optional<base::DateTime> InternetTime::GetInternetTime() const {
  std::optional<base::DateTime> now = MeasuredNow();
  if (now) StampInstalledTime(*now);
  return now;
}

// Sets the field once: MinValue marks it as not yet set, so later calls keep the first measured
// time.
void InternetTime::StampInstalledTime(const base::DateTime& now) {
  if (!IdleManagerBase::IsGameInitialized()) return;
  IdleGameSaveBase* save = IdleManagerBase::Instance()->GetSave();
  if (save != nullptr && save->InstalledInternetTime == base::DateTime::MinValue())
    save->InstalledInternetTime = now;
}

void InternetTime::RefreshTime() {
  if (_synched || _request) return;
  CancelRetry();
  if (Sources.empty()) {
    if (!_warnedNoSources)
      engine::Log::Warning("Trusted time: no time source is set; daily rewards stay closed");
    _warnedNoSources = true;
    _synched = false;
    _loading = false;
    // Leaves without scheduling a retry, so sources set later need another RefreshTime call.
    return;
  }
  if (platform::Reachability::Instance().IsReachable()) {
    _loading = true;
    SyncTime();
  } else {
    _synched = false;
    _loading = false;
    TryAgainLater();
  }
}

void InternetTime::TryAgainLater() {
  CancelRetry();
  if (OwnerPtr() == nullptr) return;
  retryTween = GetWorld()
                   .Tweens()
                   .DelayedCall(kRetrySeconds, [this] { RefreshTime(); })
                   .SetUnscaled()
                   .SetTarget(this);
}

void InternetTime::SyncTime() {
  // Answers still on the way from an earlier round no longer match and are ignored by OnAnswer.
  ++_generation;
  _startIndex = platform::Random::Shared().Range(0, static_cast<int>(Sources.size()));
  Attempt(0);
}

// The index wraps: with 3 sources and a start of 2, attempts 0, 1 and 2 use sources 2, 0 and 1.
// Sources must not be empty, or the modulo divides by zero; RefreshTime and OnAnswer check that
// first.
void InternetTime::Attempt(int attempt) {
  const std::string site = Sources[static_cast<size_t>(_startIndex + attempt) % Sources.size()];
  uint64_t generation = _generation;
  _request = platform::HttpClient::Instance().Head(
      site, TimeoutSeconds, [this, generation, attempt, site](const platform::HttpResponse& r) {
        OnAnswer(generation, attempt, site, r);
      });
}

void InternetTime::OnAnswer(uint64_t generation, int attempt, const std::string& site,
                            const platform::HttpResponse& response) {
  if (generation != _generation) return;
  _request.reset();
  std::string reason;
  std::optional<base::DateTime> server;
  if (!response.ok)
    reason = response.error.empty() ? "request failed" : response.error;
  else
    server = ReadServerTime(response, reason);
  if (server) {
    const platform::Clock& clock = platform::Clock::Instance();
    _serverUtc = *server;
    _anchorTickMs = clock.TickCount();
    _anchorWallUtc = clock.UtcNow();
    // Positive when the device runs behind: 12:05 from the server against 12:00 on the device
    // gives five minutes in ticks.
    _ticksOffset = (server->ToLocalTime() - clock.Now()).Ticks();
    _synched = true;
    _loading = false;
    return;
  }
  engine::Log::Warning("Trusted time: {} failed: {}", site, reason);
  if (attempt + 1 < kAttempts && !Sources.empty()) {
    Attempt(attempt + 1);
    return;
  }
  _loading = false;
  TryAgainLater();
}

std::optional<base::DateTime> InternetTime::ReadServerTime(const platform::HttpResponse& response,
                                                           std::string& reason) {
  std::optional<std::string> date = response.Header("date");
  if (!date) {
    reason = "no Date header";
    return std::nullopt;
  }
  std::optional<base::DateTime> parsed = base::DateTime::ParseRfc1123(Trimmed(*date));
  if (!parsed) {
    reason = "malformed Date \"" + date->substr(0, 64) + "\"";
    return std::nullopt;
  }
  if (parsed->Year() < kReleaseYear) {
    reason = "Date " + parsed->ToRfc1123String() + " lies before " + std::to_string(kReleaseYear);
    return std::nullopt;
  }
  int64_t age = 0;
  // Age is the number of seconds a cached answer has waited, so it is added to the Date: 12:00:00
  // with an Age of 30 gives 12:00:30. Without the header the age stays 0.
  if (std::optional<std::string> ageText = response.Header("age")) {
    std::string text = Trimmed(*ageText);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), age);
    // The number must use up the whole text: "30" can pass, while "30s", an empty text and "-1"
    // fail.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || age < 0 ||
        age > kMaxAgeSeconds) {
      reason = "bad Age \"" + text.substr(0, 32) + "\"";
      return std::nullopt;
    }
  }
  // Both a Date at the end of the range and an Age that would carry it past the end.
  if (parsed->Ticks() >
      base::DateTime::kMaxTicks - (age + 86400) * base::TimeSpan::kTicksPerSecond) {
    // The limit leaves a further day beyond the age, room for the shift when OnAnswer converts the
    // result to local time.
    reason = "Date out of range";
    return std::nullopt;
  }
  return parsed->AddSeconds(static_cast<double>(age));
}

// Raising the generation also covers an answer that arrives in spite of the abort.
void InternetTime::Drop() {
  _synched = false;
  ++_generation;
  CancelRequest();
}

void InternetTime::CancelRequest() {
  if (_request) platform::HttpClient::Instance().Abort(*_request);
  _request.reset();
}

void InternetTime::CancelRetry() {
  if (retryTween.Valid()) retryTween.Kill();
  retryTween = engine::Tween();
}
