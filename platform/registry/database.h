// The process's connection to the machine's registry database.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::registry {

// An SQLite failure inside a registry call; Run() turns it into a Win32 code.
struct DatabaseError {
  int code;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, const void* data, std::size_t size);
  // Steps once; true while there is a row.
  bool Step();
  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::string Blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The connection of this process: `Run` takes the process's registry lock,
// opens the machine's database on first use (or after the machine changed),
// and runs `body` in a transaction (a savepoint when nested in one), committed
// when `body` returns ERROR_SUCCESS and rolled back otherwise.
LONG Run(bool write, const std::function<LONG(sqlite3*)>& body);

// Begins and ends the outermost transaction of korla::registry::Transaction.
LONG BeginOuter();
LONG EndOuter(bool commit);

}  // namespace korla::registry
