#include "economy/idle_manager.h"

#include "economy/idle_game_save_base.h"

#include <fmt/format.h>

std::string KeepUnreadableSave(const std::string& saveFile, const std::string& reason) {
  base::DateTime now = EconomyUtcNow();
  std::string copy =
      fmt::format("{}.corrupt-{:04}{:02}{:02}T{:02}{:02}{:02}Z", saveFile, now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
  try {
    platform::Files::Instance().CopyData(saveFile, copy);
  } catch (const std::exception& e) {
    engine::Log::Warning("The save file " + saveFile + " could not be read (" + reason +
                         ") nor kept aside (" + e.what() + "); starting a new game");
    return {};
  }
  engine::Log::Warning("The save file " + saveFile + " could not be read (" + reason +
                       "); starting a new game, the unreadable file is kept as " + copy);
  return copy;
}

#include "economy/printer_scene_save.h"

// The printer game's manager is the one instantiation the game uses; building it here checks
// the whole template once.
template class IdleManager<PrinterSceneSave>;
