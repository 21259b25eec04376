// The HTTP Date header reader, fed any bytes a server might send. A text it accepts must give a
// date inside the calendar that writes back as RFC 1123 text and reads back as the same instant.
#include "base/date_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<base::DateTime> date = base::DateTime::ParseRfc1123(text);
  if (!date) return 0;
  std::string written = date->ToRfc1123String();
  std::optional<base::DateTime> again = base::DateTime::ParseRfc1123(written);
  // The header form has whole seconds, so compare at that precision.
  constexpr int64_t kTicksPerSecond = 10'000'000;
  if (!again || again->Ticks() / kTicksPerSecond != date->Ticks() / kTicksPerSecond) {
    std::fprintf(stderr, "date \"%s\" does not read back\n", written.c_str());
    std::abort();
  }
  return 0;
}
