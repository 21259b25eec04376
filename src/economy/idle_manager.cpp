/*
 * Prepares the data directory for loading a save: leftovers of interrupted writes are deleted,
 * then whatever stands at the save's path is checked, so LoadSave parses only when no reason comes
 * back.
 */
#include "economy/idle_manager.h"

#include "economy/idle_game_save_base.h"

#include <filesystem>
#include <system_error>

std::string UnreadableSaveReason(const std::string& saveFile) {
  std::error_code ec;
  std::filesystem::path path;
  try {
    path = platform::Files::Instance().DataPath(saveFile);
  } catch (const std::exception& e) {
    return e.what();
  }
  // Looks at the link itself, so a link whose target is gone counts as present and gets a reason,
  // rather than passing for an absent save.
  std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return {};
  std::filesystem::file_status target = std::filesystem::status(path, ec);
  if (std::filesystem::is_regular_file(target)) return {};
  return path.string() + " is not a file";
}

void RemoveStaleTemporaryFiles(const std::string& saveFile) {
  std::error_code ec;
  std::filesystem::path path;
  try {
    path = platform::Files::Instance().DataPath(saveFile);
  } catch (const std::exception&) {
    // Silent, because LoadSave calls UnreadableSaveReason next and gets the path failure there.
    return;
  }
  const std::string prefix = path.filename().string() + ".tmp-";
  for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches at position 0 only: "save.json.tmp-7" qualifies, "old-save.json.tmp-7" does not.
    if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError))
      engine::Log::Info("Removed " + it->path().string() + ", left by an interrupted save");
  }
}

#include "economy/printer_scene_save.h"

// The printer game's manager is the one instantiation the game uses; building it here checks
// the whole template once.
template class IdleManager<PrinterSceneSave>;
