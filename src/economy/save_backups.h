// The last good saves of the last few sessions, kept beside the save so that a save.json that
// became unreadable (a disk fault, a bad edit, a bug) costs the player one session at most, not
// the whole game.
//
// Layout: DATA/backups/save-<session start, UTC yyyyMMddTHHmmssZ>.json. Every successful save
// rewrites its own session's file (atomically, like the save), so a session leaves exactly one
// backup, its newest good state; then all but the newest kKept files are removed. The fixed-width
// names sort by time. Backups never throw into the game: a failure to keep one is logged once per
// cause and the save itself stands.
#pragma once

#include "base/date_time.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SaveBackups {
 public:
  static constexpr const char* kFolder = "backups";
  static constexpr int kKept = 3;

  struct Entry {
    std::string file;  // relative to the data directory: "backups/save-....json"
    std::uintmax_t size = 0;
  };
  struct Restored {
    std::string file;
    std::string text;
  };

  // Backups of the session that started at [sessionStartUtc].
  explicit SaveBackups(base::DateTime sessionStartUtc);

  // This session's file name: "backups/save-20261224T213000Z.json".
  const std::string& SessionFile() const { return sessionFile_; }

  // After [text] was saved successfully: keeps it as this session's backup and trims the rest.
  void Keep(std::string_view text);

  // The backups present in the data directory, newest first.
  static std::vector<Entry> List();
  // Newest first, the first backup whose text [loads] accepts; nullopt when none does.
  static std::optional<Restored> NewestLoadable(
      const std::function<bool(const std::string&)>& loads);

 private:
  std::string sessionFile_;
  std::string lastError_;  // the cause last logged, so a failing disk logs once
};
