// `printer-idle --headless`: the game without a window, as fast as the machine goes, and what
// the window shares with it (where the assets are, the configuration options).
#include "commands.h"

#include "config/config_cipher.h"
#include "game/headless_game.h"
#include "game/printer_scene_builder.h"
#include "game/scene_data.h"
#include "platform/data_dir_lock.h"
#include "platform/engine/log.h"
#include "platform/files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace {

// Why [dir] cannot hold the save (made when missing), or nullopt when it can.
std::optional<std::string> DataDirectoryProblem(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot be created: " + ec.message();
  }
  if (!std::filesystem::is_directory(dir, ec)) return "is not a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "is not writable";
  return std::nullopt;
}

// A new folder under the system's temporary directory, or empty when none could be made.
std::filesystem::path MakeTemporaryDataDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "printer-idle-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

// The shipped text resources: $PRINTER_IDLE_ASSETS when set, else the checkout's assets/ (the
// game runs from its build tree), else ./assets.
std::filesystem::path AssetsDirectory() {
  if (const char* env = std::getenv("PRINTER_IDLE_ASSETS"); env != nullptr && *env != '\0')
    return env;
  const std::filesystem::path checkout = std::filesystem::path(PI_SOURCE_DIR) / "assets";
  std::error_code ec;
  if (std::filesystem::is_directory(checkout, ec)) return checkout;
  return "assets";
}

// The configuration options of the headless game: 0, or the exit status (with a message) when
// they cannot be used: 2 for an unreadable --config file, 1 for cipher settings of the wrong
// form (the message names the setting, never its value).
int ApplyConfigOptions(const GameOptions& options, HeadlessGameOptions& headless) {
  if (std::optional<std::string> problem = ConfigCipher::CheckSettings()) {
    std::cerr << *problem << "\n";
    return 1;
  }
  if (!options.configFile.empty()) {
    try {
      if (options.configFile == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        headless.configText = text.str();
      } else {
        headless.configText = platform::Files::ReadFile(options.configFile);
      }
    } catch (const std::exception&) {
      std::cerr << "printer-idle: cannot read the configuration " << options.configFile << "\n";
      return 2;
    }
  }
  if (!options.configUrl.empty()) headless.configUrl = options.configUrl;
  if (!options.panel.empty()) headless.panel = options.panel;
  return 0;
}

// Exit status: 0 after a run whose last save was written, 2 for a data directory that cannot
// hold a save or that another running game holds, 3 when the run ended without its progress
// on disk (a failed last save, or an unreadable save that could not be moved aside). The
// configuration options add 2 for an unreadable --config file and 1 for cipher settings of the
// wrong form.
int RunGame(const GameOptions& options) {
  if (!options.headless) {
    std::cout << "printer-idle " << PI_VERSION
              << ": the window is not built yet; run with --headless.\n";
    return 0;
  }
  // The simulated clock runs ahead of the wall clock, so its dated saves go only where the
  // caller asked; without --data-dir the run plays in a folder of its own.
  std::filesystem::path dataDir = options.dataDir;
  if (dataDir.empty()) {
    dataDir = MakeTemporaryDataDirectory();
    if (dataDir.empty()) {
      std::cerr << "printer-idle: cannot create a temporary data folder\n";
      return 2;
    }
    std::cerr << "printer-idle: playing in the temporary data folder " << dataDir.string() << "\n";
  }
  if (std::optional<std::string> problem = DataDirectoryProblem(dataDir)) {
    std::cerr << "printer-idle: the data directory " << dataDir.string() << " " << *problem << "\n";
    return 2;
  }
  // Held to the end of the run: a second game on this folder would interleave its saves.
  std::string lockError;
  std::optional<platform::DataDirLock> lock = platform::DataDirLock::TryAcquire(dataDir, lockError);
  if (!lock) {
    std::cerr << "printer-idle: " << lockError << "\n";
    return 2;
  }
  // The summary is the one line on stdout; the log goes to stderr.
  HeadlessGameOptions headless;
  headless.dataDir = dataDir;
  headless.offline = options.offline;
  headless.resourceRoot = AssetsDirectory();
  headless.console = options.console;
  if (int status = ApplyConfigOptions(options, headless); status != 0) return status;
  headless.timeSources = options.timeSources;
  headless.notify = options.notify;
  HeadlessGame game(std::move(headless));
  try {
    game.Boot();
  } catch (const NoPrintableModel& e) {
    std::cerr << e.what() << "\n";  // each bad model file was logged with its fault
    return 2;
  } catch (const ContentError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  game.RunSeconds(options.seconds);
  game.Pause();
  std::cout << game.Summary() << std::endl;
  if (!game.Saved()) {
    std::cerr << "printer-idle: the progress of this run is not saved (see the errors above)\n";
    return 3;
  }
  return 0;
}
