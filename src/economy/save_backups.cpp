/*
 * Keeps one backup file per session and finds the newest one that still loads. The constructor
 * fixes the session's file name, and Keep rewrites that file, then trims the folder through List.
 * NewestLoadable walks the same list, leaving the judgement of each text to its caller. The order
 * rests on the names alone, never on file times.
 */
#include "economy/save_backups.h"

#include "platform/engine/log.h"
#include "platform/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The prefix takes 5 characters, the time stamp 16 and the extension 5, so the length is 26 and
// the extension starts at 21. Other files in the folder are neither listed nor trimmed.
bool IsBackupName(const std::string& name) {
  // save-yyyyMMddTHHmmssZ.json
  return name.size() == 26 && name.rfind("save-", 0) == 0 && name.compare(21, 5, ".json") == 0;
}

}  // namespace

SaveBackups::SaveBackups(base::DateTime start)
    : sessionFile_(fmt::format("{}/save-{:04}{:02}{:02}T{:02}{:02}{:02}Z.json", kFolder,
                               start.Year(), start.Month(), start.Day(), start.Hour(),
                               start.Minute(), start.Second())) {}

void SaveBackups::Keep(std::string_view text) {
  platform::Files& files = platform::Files::Instance();
  try {
    // Written before trimming: if this throws, no older backup is removed.
    files.WriteData(sessionFile_, text);
    std::vector<Entry> all = List();
    // The list is newest first, so with five backups those at indices 3 and 4 go.
    for (size_t i = kKept; i < all.size(); ++i) files.RemoveData(all[i].file);
    if (!lastError_.empty()) engine::Log::Info("Save backups are kept again");
    lastError_.clear();
  } catch (const std::exception& e) {
    if (lastError_ != e.what())
      engine::Log::Warning(std::string("Could not keep a backup of the save: ") + e.what());
    lastError_ = e.what();
  }
}

std::vector<SaveBackups::Entry> SaveBackups::List() {
  std::vector<Entry> entries;
  std::error_code ec;
  fs::path dir = platform::Files::Instance().DataPath(kFolder);
  // The error_code overloads end the loop on a failure instead of throwing, so a folder that does
  // not exist gives an empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!IsBackupName(name) || !it->is_regular_file(ec)) continue;
    std::uintmax_t size = it->file_size(ec);
    entries.push_back({std::string(kFolder) + "/" + name, ec ? 0 : size});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.file > b.file; });
  return entries;
}

std::optional<SaveBackups::Restored> SaveBackups::NewestLoadable(
    const std::function<bool(const std::string&)>& loads) {
  platform::Files& files = platform::Files::Instance();
  for (const Entry& entry : List()) {
    std::string text;
    try {
      text = files.ReadData(entry.file);
    } catch (const std::exception& e) {
      engine::Log::Warning("The backup " + entry.file + " could not be read: " + e.what());
      continue;
    }
    if (loads(text)) return Restored{entry.file, std::move(text)};
    engine::Log::Warning("The backup " + entry.file + " does not load either");
  }
  return std::nullopt;
}
