// The desktop's record of what the game asked of the phone-only SDKs (analytics, attribution,
// social network): one JSON object per line in analytics.jsonl in the data directory, so a
// designer can read or replay exactly which events a session sent. Each line carries the SDK
// ("analytics", "attribution", "social"), the call name, the UTC time and the call's arguments.
// Optionally each line is also posted to a collector address (a designer's local event sink),
// fire and forget: the game never waits for it.
// Invariant: secrets handed to an SDK (keys, tokens) never reach the journal; callers pass only
// whether one was given.
#pragma once

#include "platform/files.h"
#include "platform/http_client.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class SdkJournal {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";

  // Lines go to [files]' data directory; the time stamps come from Clock::Instance().
  explicit SdkJournal(std::shared_ptr<Files> files);

  // Appends {"sdk": sdk, "call": call, "time": ISO UTC, ...fields}. A write failure is logged
  // as a warning and otherwise ignored: reporting never interrupts the game.
  void Append(std::string_view sdk, std::string_view call, nlohmann::json fields = {});

  // Also POSTs every later line as its own JSON body to [url] through [http] (5-second limit);
  // an empty [url] stops posting. A failed post is logged as a warning with the client's error
  // text (never the address, which may carry a token); the line stays in the file either way.
  void SetCollector(std::shared_ptr<HttpClient> http, std::string url);

 private:
  std::shared_ptr<Files> files_;
  std::shared_ptr<HttpClient> http_;
  std::string collectorUrl_;
};

}  // namespace platform
