// Opening an address on the desktop. The address may come from a live configuration, so it is
// checked and handed to the opener as a single argument through exec, never through a shell.
#include "platform/app_info.h"

#include "platform/engine/log.h"

#include <cctype>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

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
  std::string program = opener_;
  std::string address(url);
  // Double fork: the intermediate child exits at once and is reaped here, so the opener runs
  // detached and never becomes a zombie of the game.
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      char* argv[] = {program.data(), address.data(), nullptr};
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
