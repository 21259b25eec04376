// The cloud save server's answer reader, fed any bytes a server, a proxy or a truncated reply
// might send. An answer it accepts must hold only entries the save can keep: a non-empty name
// once, and a finite value of 0 or more.
#include "services/fb_login_manager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<SyncAnswer> answer = SyncAnswer::Parse(text);
  if (!answer) return 0;
  std::set<std::string> names;
  for (const PermanentBonus& bonus : answer->save) {
    if (bonus.name.empty() || !std::isfinite(bonus.value) || bonus.value < 0 ||
        !names.insert(bonus.name).second) {
      std::fprintf(stderr, "accepted a bad entry \"%s\" = %g\n", bonus.name.c_str(),
                   static_cast<double>(bonus.value));
      std::abort();
    }
  }
  return 0;
}
