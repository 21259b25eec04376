// The sync server's storage: one row per player (app id and social id), holding the player's
// permanent bonuses as a JSON list and the server's own id for the player. A merge reads the
// row, raises each stored value to the pushed one (values only rise; names only ever get
// added), and writes it back, all in one transaction.
//
// Durability: the database runs in WAL mode with full synchronisation, so a merge that
// returned has reached the disk and survives the process being killed at any moment.
//
// The schema is plain SQL that PostgreSQL accepts as well (TEXT, BIGINT, a composite primary key,
// INSERT ... ON CONFLICT DO UPDATE), so several servers can later share one database.
// Not thread-safe: the server serialises calls.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sync_server {

struct Bonus {
  std::string name;
  double value = 0;
};

struct MergeResult {
  std::vector<Bonus> save;  // the stored list after the merge
  bool changed = false;     // whether the stored list changed
  std::string serviceId;    // the server's id of this player
};

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SyncStore {
 public:
  // Opens (creating when missing) the database at [path]. Throws StoreError.
  explicit SyncStore(const std::string& path);
  ~SyncStore();
  SyncStore(const SyncStore&) = delete;
  SyncStore& operator=(const SyncStore&) = delete;

  // Merges [pushed] into the row of ([gid], [uid]) by the larger value per name and returns
  // the stored result. Throws StoreError; then nothing was written.
  MergeResult Merge(const std::string& gid, const std::string& uid,
                    const std::vector<Bonus>& pushed);

 private:
  void Exec(const char* sql);
  sqlite3* db_ = nullptr;
};

// Parses a stored or pushed list: a JSON array of {"name": text, "value": finite number >= 0}.
// Returns false for anything else.
bool ParseBonuses(const std::string& json, std::vector<Bonus>& out);
std::string BonusesJson(const std::vector<Bonus>& bonuses);

}  // namespace sync_server
