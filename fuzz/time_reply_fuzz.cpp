// A time source's answer, fed any header block a server might send ("Name: value" lines). The
// reader must never throw, and a time it accepts must lie between the game's release year and
// the end of the calendar, one day of room kept for the conversion to local time.
#include "base/date_time.h"
#include "platform/http_client.h"
#include "services/internet_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::HttpResponse response;
  response.ok = true;
  response.status = 200;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos)
      response.headers.emplace_back(std::string(line.substr(0, colon)),
                                    std::string(line.substr(colon + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::string reason;
  std::optional<base::DateTime> time = InternetTime::ReadServerTime(response, reason);
  if (!time) {
    if (reason.empty()) {
      std::fprintf(stderr, "a refused answer without a reason\n");
      std::abort();
    }
    return 0;
  }
  const int64_t lastDay = base::DateTime::kMaxTicks - base::TimeSpan::kTicksPerDay;
  if (time->Year() < InternetTime::kReleaseYear || time->Ticks() > lastDay) {
    std::fprintf(stderr, "accepted %s\n", time->ToRfc1123String().c_str());
    std::abort();
  }
  return 0;
}
