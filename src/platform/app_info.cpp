// Opening an address on the desktop. The address may come from a live configuration, so it is
// checked and handed to the opener as a single argument through exec, never through a shell.
#include "platform/app_info.h"

#include "platform/engine/log.h"
#include "platform/process.h"

#include <cctype>

namespace platform {

bool AppInfo::IsOpenableUrl(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool AppInfo::OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    engine::Log::Warning("Refusing to open a non-web address");
    return false;
  }
  return SpawnDetached({opener_, std::string(url)});
}

}  // namespace platform
