#include "platform/registry/database.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/registry/machine_keys.h"
#include "platform/kernel/text.h"

namespace korla::registry {
namespace {

// How long a call waits for another process's write to finish. This is a
// lock wait on the host, not a time-out of the machine: a Windows registry
// call simply blocks until it can proceed.
constexpr int kBusyWaitMs = 60000;

// The largest name or value data the database holds: SQLite refuses a larger
// one, read or written, whatever the file claims.
constexpr int kMaxItemBytes = 64 * 1024 * 1024;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  class TEXT NOT NULL DEFAULT '',
  written INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, folded));
INSERT OR IGNORE INTO keys(parent, name, folded) VALUES
  (0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (0, 'HKEY_USERS', 'HKEY_USERS');
INSERT OR IGNORE INTO keys(parent, name, folded)
  SELECT id, 'Software', 'SOFTWARE' FROM keys WHERE parent = 0 AND folded = 'HKEY_LOCAL_MACHINE';
INSERT OR IGNORE INTO keys(parent, name, folded)
  SELECT id, 'Classes', 'CLASSES' FROM keys
  WHERE folded = 'SOFTWARE' AND parent = (SELECT id FROM keys WHERE parent = 0 AND folded = 'HKEY_LOCAL_MACHINE');
)sql";

struct Connection {
  sqlite3* db = nullptr;
  std::uint64_t generation = 0;
  pid_t pid = 0;
  bool damaged = false;
  int depth = 0;  // open transaction levels
};

std::recursive_mutex g_lock;
Connection g_conn;

// Closes the connection when the process ends, which folds the write-ahead
// log back into the database file. A thread still inside a call keeps it open.
struct CloseAtExit {
  ~CloseAtExit() {
    std::unique_lock lock(g_lock, std::try_to_lock);
    if (lock && g_conn.db && g_conn.depth == 0 && g_conn.pid == ::getpid()) sqlite3_close_v2(g_conn.db);
    g_conn.db = nullptr;
  }
} g_closeAtExit;

bool IsDamage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

LONG Refuse(const std::string& why) {
  if (!g_conn.damaged)
    machine::AppendDebugLog("registry: the database " + (machine::Root() / "registry.db").string() +
                            " is damaged and is not used: " + why);
  g_conn.damaged = true;
  return ERROR_REGISTRY_CORRUPT;
}

// Drops a connection found damaged once no transaction uses it.
void CloseIfDamaged() {
  if (g_conn.damaged && g_conn.depth == 0 && g_conn.db) {
    sqlite3_close_v2(g_conn.db);
    g_conn.db = nullptr;
  }
}

LONG ErrorOf(int code) {
  if (IsDamage(code)) return Refuse(sqlite3_errstr(code));
  return ERROR_REGISTRY_IO_FAILED;
}

void Exec(const char* sql) {
  const int rc = sqlite3_exec(g_conn.db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw DatabaseError{rc};
}

// The machine user's hive under HKEY_USERS, the key HKEY_CURRENT_USER names.
void AddUserHive() {
  const std::u16string user = machine::GetFacts().userName;
  Statement(g_conn.db,
            "INSERT OR IGNORE INTO keys(parent, name, folded) "
            "SELECT id, ?1, ?2 FROM keys WHERE parent = 0 AND folded = 'HKEY_USERS'")
      .Bind(1, text::Utf16ToUtf8(user))
      .Bind(2, text::Utf16ToUtf8(text::ToUpper(user)))
      .Step();
}

// Makes processes open the database one at a time, through an advisory lock
// on a file beside it. The first opening switches a new database to
// write-ahead logging, and SQLite refuses that switch at once, without its
// busy wait, while another process is making it too. A lock on the database
// file itself would be released by SQLite closing its own descriptors.
class OpenLock {
 public:
  OpenLock() : fd_(::open((machine::Root() / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~OpenLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenLock(const OpenLock&) = delete;
  OpenLock& operator=(const OpenLock&) = delete;

 private:
  int fd_;
};

// Checks the file before anything writes to it, so that a damaged database
// is reported and left as it is.
LONG Open() {
  const std::uint64_t generation = machine::Generation();
  if (g_conn.generation == generation && g_conn.pid == ::getpid() && (g_conn.db || g_conn.damaged))
    return g_conn.damaged ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
  // A connection inherited through fork() belongs to the parent; leave it alone.
  if (g_conn.db && g_conn.pid == ::getpid()) sqlite3_close_v2(g_conn.db);
  g_conn = Connection{};
  g_conn.generation = generation;
  g_conn.pid = ::getpid();
  const std::string path = (machine::Root() / "registry.db").string();
  const OpenLock openLock;
  int rc = sqlite3_open_v2(path.c_str(), &g_conn.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    if (g_conn.db) sqlite3_close_v2(g_conn.db);
    g_conn.db = nullptr;
    g_conn.generation = 0;
    return ERROR_REGISTRY_IO_FAILED;
  }
  sqlite3_busy_timeout(g_conn.db, kBusyWaitMs);
  sqlite3_limit(g_conn.db, SQLITE_LIMIT_LENGTH, kMaxItemBytes);
  std::string verdict;
  rc = sqlite3_exec(
      g_conn.db, "PRAGMA quick_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &verdict, nullptr);
  if (IsDamage(rc) || (rc == SQLITE_OK && verdict != "ok")) {
    Refuse(rc == SQLITE_OK ? verdict : sqlite3_errstr(rc));
    CloseIfDamaged();
    return ERROR_REGISTRY_CORRUPT;
  }
  try {
    if (rc != SQLITE_OK) throw DatabaseError{rc};
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("BEGIN IMMEDIATE");
    try {
      const bool fresh = !Statement(g_conn.db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'keys'").Step();
      Exec(kSchema);
      AddUserHive();
      if (fresh) AddMachineKeys(g_conn.db);
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(g_conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const DatabaseError& e) {
    const LONG error = ErrorOf(e.code);
    if (g_conn.db) sqlite3_close_v2(g_conn.db);
    g_conn.db = nullptr;
    if (!g_conn.damaged) g_conn.generation = 0;  // try again on the next call
    return error;
  }
  return ERROR_SUCCESS;
}

void Begin(bool write) {
  if (g_conn.depth == 0) Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  else Exec("SAVEPOINT call");
  ++g_conn.depth;
}

// Opens the database when no transaction is open and begins one more level.
LONG Enter(bool write) {
  if (g_conn.depth == 0) {
    if (const LONG error = Open()) return error;
  }
  if (g_conn.damaged) return ERROR_REGISTRY_CORRUPT;
  try {
    Begin(write);
  } catch (const DatabaseError& e) {
    const LONG error = ErrorOf(e.code);
    CloseIfDamaged();
    return error;
  }
  return ERROR_SUCCESS;
}

// Ends the innermost level; returns the SQLite result of committing it.
int End(bool commit) {
  --g_conn.depth;
  if (g_conn.depth == 0) {
    const int rc = commit ? sqlite3_exec(g_conn.db, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (!commit || rc != SQLITE_OK) sqlite3_exec(g_conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }
  if (!commit) sqlite3_exec(g_conn.db, "ROLLBACK TO call", nullptr, nullptr, nullptr);
  return sqlite3_exec(g_conn.db, "RELEASE call", nullptr, nullptr, nullptr);
}

}  // namespace

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) throw DatabaseError{rc};
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, const void* data, std::size_t size) {
  sqlite3_bind_blob(stmt_, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DatabaseError{sqlite3_extended_errcode(db_)};
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::string Statement::Blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

LONG Run(bool write, const std::function<LONG(sqlite3*)>& body) {
  std::lock_guard lock(g_lock);
  if (const LONG error = Enter(write)) return error;
  LONG result = ERROR_SUCCESS;
  try {
    result = body(g_conn.db);
  } catch (const DatabaseError& e) {
    result = ErrorOf(e.code);
  }
  const int rc = End(result == ERROR_SUCCESS);
  if (result == ERROR_SUCCESS && rc != SQLITE_OK) result = ErrorOf(rc);
  CloseIfDamaged();
  return result;
}

LONG BeginOuter() {
  g_lock.lock();
  const LONG error = Enter(true);
  if (error != ERROR_SUCCESS) g_lock.unlock();
  return error;
}

LONG EndOuter(bool commit) {
  const int rc = End(commit && !g_conn.damaged);
  const LONG error = g_conn.damaged ? ERROR_REGISTRY_CORRUPT : (rc == SQLITE_OK ? ERROR_SUCCESS : ErrorOf(rc));
  CloseIfDamaged();
  g_lock.unlock();
  return error;
}

}  // namespace korla::registry
