// `printer-idle save list|export FILE|import FILE|restore N`: the player's (or support's) view
// of the save in the data directory and its backups. Importing or restoring replaces save.json
// only with a text the game's loader accepts, and keeps the save it replaces as a backup, so no
// command here can lose progress. Like the game, these take the data folder's lock, so they
// cannot write under a running game.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "economy/idle_game_save.h"
#include "economy/json_utils.h"
#include "economy/printer_scene_save.h"
#include "economy/save_backups.h"
#include "platform/clock.h"
#include "platform/data_dir_lock.h"
#include "platform/engine/log.h"
#include "platform/files.h"
#include "platform/service_slot.h"

namespace {

namespace fs = std::filesystem;
using Save = IdleGameSave<PrinterSceneSave>;
constexpr const char* kSaveFile = "save.json";

// The save read from [text] as the game's loader reads it, or nullopt with [error] set.
std::unique_ptr<Save> Validate(const std::string& text, std::string& error) {
  try {
    return JSONUtils::Parse<Save>(text);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

std::string Describe(const std::string& text) {
  std::string error;
  std::unique_ptr<Save> save = Validate(text, error);
  if (!save) return "unreadable: " + error;
  return "level " + std::to_string(save->Level) + ", " +
         std::to_string(save->UnlockedScenesCount()) + " printers, prestige " +
         std::to_string(save->PrestigeCount);
}

bool ReadInput(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  try {
    text = platform::Files::ReadFile(file);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle save: %s\n", e.what());
    return false;
  }
}

// Keeps the save about to be replaced as a backup of its own, so the replacement can be undone.
// Two commands in one second must not share a backup name, or the second would overwrite the
// first's: the first free second from now on names it.
void KeepCurrentAside(platform::Files& files) {
  if (!files.DataExists(kSaveFile)) return;
  base::DateTime when = platform::Clock::Instance().UtcNow();
  SaveBackups backups(when);
  for (int i = 0; i < 3600 && files.DataExists(backups.SessionFile()); ++i)
    backups = SaveBackups(when.AddSeconds(i + 1));
  backups.Keep(files.ReadData(kSaveFile));
}

int Replace(platform::Files& files, const std::string& text, const std::string& from) {
  std::string error;
  if (!Validate(text, error)) {
    std::fprintf(stderr, "printer-idle save: %s is not a save the game can load: %s\n",
                 from.c_str(), error.c_str());
    return 1;
  }
  try {
    KeepCurrentAside(files);
    files.WriteData(kSaveFile, text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle save: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "save.json replaced by %s (%s)\n", from.c_str(), Describe(text).c_str());
  return 0;
}

int List(platform::Files& files) {
  if (files.DataExists(kSaveFile))
    std::printf("0\t%s\t%s\n", kSaveFile, Describe(files.ReadData(kSaveFile)).c_str());
  else
    std::printf("0\t%s\tnone\n", kSaveFile);
  int n = 0;
  for (const SaveBackups::Entry& entry : SaveBackups::List()) {
    std::string text;
    try {
      text = files.ReadData(entry.file);
    } catch (const std::exception& e) {
      text.clear();
    }
    std::printf("%d\t%s\t%s\n", ++n, entry.file.c_str(), Describe(text).c_str());
  }
  return 0;
}

int Export(platform::Files& files, const std::string& file) {
  if (!files.DataExists(kSaveFile)) {
    std::fprintf(stderr, "printer-idle save: there is no save in %s\n",
                 files.DataDirectory().c_str());
    return 1;
  }
  try {
    std::string text = files.ReadData(kSaveFile);
    if (file == "-")
      std::fwrite(text.data(), 1, text.size(), stdout);
    else
      platform::Files::WriteFile(file, text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle save: %s\n", e.what());
    return 1;
  }
  return 0;
}

int Restore(platform::Files& files, int index) {
  std::vector<SaveBackups::Entry> backups = SaveBackups::List();
  if (index < 1 || index > static_cast<int>(backups.size())) {
    std::fprintf(stderr, "printer-idle save: no backup %d (there are %zu; see `save list`)\n",
                 index, backups.size());
    return 2;
  }
  const std::string& file = backups[static_cast<size_t>(index - 1)].file;
  std::string text;
  try {
    text = files.ReadData(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printer-idle save: %s\n", e.what());
    return 1;
  }
  return Replace(files, text, file);
}

// Runs [action] over the data directory with the folder's lock held.
template <class Action>
int WithDataDirectory(const SaveCommandOptions& options, Action action) {
  fs::path dir = platform::Files::ResolveDataDirectory(
      options.dataDir.empty() ? std::nullopt : std::optional<fs::path>(options.dataDir));
  std::string error;
  std::optional<platform::DataDirLock> lock = platform::DataDirLock::TryAcquire(dir, error);
  if (!lock) {
    std::fprintf(stderr, "printer-idle save: %s\n", error.c_str());
    return 2;
  }
  platform::ScopedService<platform::Files> files(
      std::make_shared<platform::Files>(dir, fs::path("assets")));
  engine::Log::SetConsoleEnabled(false);  // the loader's own log lines are not this tool's output
  int status = action(platform::Files::Instance());
  engine::Log::SetConsoleEnabled(true);
  return status;
}

}  // namespace

int RunSaveCommand(SaveAction action, const SaveCommandOptions& options) {
  return WithDataDirectory(options, [action, &options](platform::Files& f) {
    switch (action) {
      case SaveAction::Export:
        return Export(f, options.file);
      case SaveAction::Import: {
        std::string text;
        if (!ReadInput(options.file, text)) return 1;
        return Replace(f, text, options.file == "-" ? "standard input" : options.file);
      }
      case SaveAction::Restore:
        return Restore(f, options.index);
      case SaveAction::List:
        break;
    }
    return List(f);
  });
}
