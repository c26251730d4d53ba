// The keys every new machine's registry starts with: the shell's folders
// and the profile list.
#pragma once

#include <sqlite3.h>

namespace korla::registry {

// Writes them into a new database, inside the transaction that makes it.
void AddMachineKeys(sqlite3* db);

}  // namespace korla::registry
