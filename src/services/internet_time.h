// Trusted time: the clock the calendar rewards read instead of the device clock, which the
// player can move. It is measured from the Date header that large public web sites send with
// every response, asked with HTTPS HEAD requests.
//
// A measurement is anchored to the device's monotonic tick count, not to its wall clock:
// trusted now = server time at the answer + ticks elapsed since, so moving the device clock
// while the game runs does not move trusted time. The wall clock is still watched: when it and
// the ticks disagree by more than kMaxDriftSeconds about the time elapsed since the
// measurement (the clock was set, or the machine slept and the ticks stood still), the
// measurement is dropped, trusted time is absent and a new measurement starts.
//
// States: absent → measuring (Loading) → synchronised. A measurement tries up to four sites in
// a row from a random start; the first good answer wins. After four bad ones, or without a
// network, RefreshTime is tried again after kRetrySeconds of real time, for ever. Pausing the
// app drops the measurement and aborts the running requests and the retry, so at most one
// measurement runs at a time; resuming measures again. An empty source list keeps trusted time
// absent and says so once.
//
// A bad attempt logs a warning naming the site and the reason: refused, timed out, an HTTP
// error, no Date header, a Date that does not parse, lies before kReleaseYear or leaves the
// date range, or an Age header that is not a whole number of seconds from 0 to 86400. A present
// Age is added to the Date (a cache answered on the server's behalf).
//
// Single instance: Instance() and the economy's TrustedTimePort while it lives. Main thread
// only; the HTTP answers arrive through HttpClient::Poll, which Update runs while a request is
// out.
#pragma once

#include "base/date_time.h"
#include "economy/game_ports.h"
#include "platform/engine/component.h"
#include "platform/engine/tween.h"
#include "platform/http_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class InternetTime : public engine::Component, public TrustedTimePort {
 public:
  static constexpr double kRetrySeconds = 4;
  static constexpr int kAttempts = 4;
  // Dates before the year the game came out are answers of a broken clock.
  static constexpr int kReleaseYear = 2025;
  // Disagreement between wall clock and ticks, in seconds, that drops a measurement.
  static constexpr double kMaxDriftSeconds = 5;
  static constexpr int64_t kMaxAgeSeconds = 86400;

  // The default sources: nine HTTPS roots of large, always-available sites; the fourth and the
  // eighth are the same, so that one is asked twice as often.
  static const std::vector<std::string> reputableSites;

  // Settings, read at every measurement.
  std::vector<std::string> Sources = reputableSites;
  double TimeoutSeconds = 5;

  InternetTime();
  ~InternetTime() override;

  static InternetTime* Instance() { return _instance; }

  // Trusted local now, or nothing while no measurement is valid. The first value read after
  // the game finished starting is stamped into the save's InstalledInternetTime (once ever).
  std::optional<base::DateTime> GetInternetTime() const;
  // Starts a measurement unless one is valid or running.
  void RefreshTime();
  // Schedules RefreshTime after kRetrySeconds of real time, replacing a scheduled one.
  void TryAgainLater();
  // The measurement: up to kAttempts sites from a random start.
  void SyncTime();
  bool Loading() const { return _loading; }
  bool Synched() const { return _synched; }
  // Server local time − device local time at the measurement, in 100-ns ticks.
  int64_t TicksOffset() const { return _ticksOffset; }

  // TrustedTimePort
  std::optional<base::DateTime> Now() const override { return GetInternetTime(); }

  // Writes [now] into the save's InstalledInternetTime when the game has started and it is still
  // unset: the first trusted time read after start-up, kept for good.
  static void StampInstalledTime(const base::DateTime& now);

  // Reads an answer's Date (plus Age) as a UTC time; on failure [reason] says why.
  static std::optional<base::DateTime> ReadServerTime(const platform::HttpResponse& response,
                                                      std::string& reason);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  // The measured time without the save stamp; nothing when absent or the clocks disagree.
  std::optional<base::DateTime> MeasuredNow() const;
  bool ClocksDisagree() const;
  void Attempt(int attempt);
  void OnAnswer(uint64_t generation, int attempt, const std::string& site,
                const platform::HttpResponse& response);
  void Drop();
  void CancelRequest();
  void CancelRetry();

  static InternetTime* _instance;

  bool _synched = false;
  int64_t _ticksOffset = 0;
  bool _loading = false;
  engine::Tween retryTween;

  // The anchor of the valid measurement: server UTC time, and the device's tick count (ms) and
  // UTC wall clock when the answer arrived.
  base::DateTime _serverUtc;
  int64_t _anchorTickMs = 0;
  base::DateTime _anchorWallUtc;

  int _startIndex = 0;
  uint64_t _generation = 0;  // bumped by every new measurement and every drop
  std::optional<platform::HttpClient::Id> _request;
  bool _warnedNoSources = false;
};
