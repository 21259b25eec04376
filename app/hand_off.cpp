// Which sibling a program is, and the hand-over itself (hand_off.h).
#include "hand_off.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::optional<Program> g_needed;

struct Sibling {
  const char* file;
  const char* module;  // as the message names it
};

Sibling SiblingOf(Program program) {
  switch (program) {
    case Program::Simulate:
      return {"printer-idle-simulate", "simulator"};
    case Program::Window:
      return {"printer-idle-window", "window"};
    case Program::Game:
      break;
  }
  return {"printer-idle-game", "game"};
}

}  // namespace

void NeedProgram(Program program) {
  g_needed = program;
}

std::optional<Program> NeededProgram() {
  return g_needed;
}

int HandOff(Program program, char** argv) {
  // /proc/self/exe, not argv[0]: the programs sit side by side wherever the entry was started
  // from (the build tree, an installed folder, through a symbolic link or $PATH).
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const Sibling sibling = SiblingOf(program);
  std::filesystem::path path = self.parent_path() / sibling.file;
  std::string reason;
  if (ec) {
    reason = "cannot find this executable's folder: " + ec.message();
  } else {
    std::fflush(nullptr);
    ::execv(path.c_str(), argv);
    reason = std::strerror(errno);
  }
  std::fprintf(stderr, "printer-idle: cannot load the %s module (%s): %s\n", sibling.module,
               path.c_str(), reason.c_str());
  return 1;
}
