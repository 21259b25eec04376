/*
 * Keeps each player's bonus list in a SQLite table and folds pushed lists into it. The constructor
 * opens the file, sets the journal mode and creates the table, so Merge can rely on all three.
 * Merge then reads the row, decodes it with ParseBonuses, updates the list in memory and writes
 * the text from BonusesJson back before it commits. Whatever BonusesJson writes must stay readable
 * to ParseBonuses, or that player's next merge fails.
 */
#include "sync_store.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <random>

namespace sync_server {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS cloud_save ("
    " gid TEXT NOT NULL,"
    " uid TEXT NOT NULL,"
    " service_id TEXT NOT NULL,"
    " bonuses TEXT NOT NULL,"
    " updated_at BIGINT NOT NULL,"
    " PRIMARY KEY (gid, uid))";

// A statement that finalises itself.
class Statement {
 public:
  // If preparing fails, SQLite sets stmt_ to null, so there is nothing to finalise even though the
  // destructor will not run after this throw.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
    // BonusesJson may be bound. Parameters count from 1, while the columns read by Text count from
    // 0.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, sqlite3_int64 value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Draws four 32-bit values and writes each as eight hex digits, lowest digit first, giving 32
// characters: 0x1234abcd becomes "dcba4321".
std::string NewServiceId() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    unsigned value = device();
    for (int j = 0; j < 8; ++j, value >>= 4) id += kHex[value & 15];
  }
  return id;
}

}  // namespace

// On false, [out] may be untouched or hold the entries before the bad one, so check the result
// before using it.
bool ParseBonuses(const std::string& text, std::vector<Bonus>& out) {
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return false;
  out.clear();
  for (const nlohmann::json& entry : json) {
    if (!entry.is_object()) return false;
    auto name = entry.find("name");
    auto value = entry.find("value");
    if (name == entry.end() || !name->is_string()) return false;
    if (value == entry.end() || !value->is_number()) return false;
    const double v = value->get<double>();
    if (!std::isfinite(v) || v < 0) return false;
    out.push_back({name->get<std::string>(), v});
  }
  return true;
}

std::string BonusesJson(const std::vector<Bonus>& bonuses) {
  // Starting from an explicit array makes an empty list print as "[]"; a default json value would
  // print "null", which ParseBonuses refuses.
  nlohmann::json list = nlohmann::json::array();
  for (const Bonus& b : bonuses) list.push_back({{"name", b.name}, {"value", b.value}});
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SyncStore::SyncStore(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message and must be closed, so the
    // text is copied first.
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  {
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW || wal.Text(0) != "wal")
      throw StoreError("cannot switch " + path + " to WAL mode");
  }
  Exec("PRAGMA synchronous=FULL");
  Exec(kSchema);
}

SyncStore::~SyncStore() {
  sqlite3_close(db_);
}

void SyncStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError(message);
  }
}

MergeResult SyncStore::Merge(const std::string& gid, const std::string& uid,
                             const std::vector<Bonus>& pushed) {
  // Takes the write lock before the read, so no other connection can change the row between the
  // SELECT and the upsert. It stands outside the try because a failed BEGIN leaves nothing to roll
  // back.
  Exec("BEGIN IMMEDIATE");
  try {
    MergeResult result;
    bool exists = false;
    {
      Statement select(db_, "SELECT service_id, bonuses FROM cloud_save WHERE gid = ? AND uid = ?");
      select.Bind(1, gid);
      select.Bind(2, uid);
      const int rc = select.Step();
      if (rc == SQLITE_ROW) {
        exists = true;
        result.serviceId = select.Text(0);
        if (!ParseBonuses(select.Text(1), result.save))
          throw StoreError("stored bonuses of a player are not readable");
      } else if (rc != SQLITE_DONE) {
        throw StoreError(sqlite3_errmsg(db_));
      }
    }
    if (!exists) result.serviceId = NewServiceId();
    for (const Bonus& bonus : pushed) {
      bool found = false;
      // With coin 2 stored, pushing coin 3 and gem 1 gives coin 3 and gem 1; pushing the same
      // again changes nothing. A name repeated within one push meets the entry added earlier, so
      // its larger value wins.
      for (Bonus& stored : result.save) {
        if (stored.name != bonus.name) continue;
        found = true;
        if (bonus.value > stored.value) {
          stored.value = bonus.value;
          result.changed = true;
        }
      }
      if (!found) {
        result.save.push_back(bonus);
        result.changed = true;
      }
    }
    // A new player gets a row even when the push is empty, so the service id just made is kept for
    // the next call.
    if (!exists || result.changed) {
      Statement upsert(db_,
                       "INSERT INTO cloud_save (gid, uid, service_id, bonuses, updated_at) "
                       "VALUES (?, ?, ?, ?, ?) ON CONFLICT (gid, uid) DO UPDATE SET "
                       "bonuses = excluded.bonuses, updated_at = excluded.updated_at");
      upsert.Bind(1, gid);
      upsert.Bind(2, uid);
      upsert.Bind(3, result.serviceId);
      upsert.Bind(4, BonusesJson(result.save));
      upsert.Bind(5, static_cast<sqlite3_int64>(std::time(nullptr)));
      if (upsert.Step() != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
    }
    Exec("COMMIT");
    return result;
  } catch (...) {
    // Calls SQLite directly, not through Exec, so that a failing rollback cannot replace the error
    // being rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace sync_server
