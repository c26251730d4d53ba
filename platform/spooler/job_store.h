// Jobs as the spool folder keeps them: for job n, "nnnnn.SPL" holds its bytes
// and "nnnnn.SHD" its record. Job ids come from creating the record file
// exclusively, so processes spooling at once never share an id; records are
// replaced whole by renaming, so readers never see half of one. Every change
// is made under the job's lock (a lock on its spool file) on the record as
// stored, so changes from several processes never undo one another.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::spooler {

struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  std::u16string outputFile;
  std::u16string user;
  std::u16string driver;
  std::u16string printProcessor;
  std::u16string statusText;  // why the job stopped, empty while all is well
  DWORD status = 0;
  DWORD priority = 1;
  DWORD pages = 0;
  ULONGLONG submitted = 0;  // FILETIME value, UTC
  ULONGLONG retryAt = 0;  // machine time (clock::NowMs) of the next try at the port; 0 when none is due
  std::vector<BYTE> devmode;
};

// Gives the record a new id and writes it with an empty spool file.
bool CreateJob(JobRecord& job);
// Changes the stored record under the job's lock: `change` edits only the
// fields it means to. The record as changed, or nullopt when the job is gone.
std::optional<JobRecord> ChangeJob(DWORD id, const std::function<void(JobRecord&)>& change);
std::optional<JobRecord> LoadJob(DWORD id);
// Whether the job is still spooled (not cancelled meanwhile).
bool JobExists(DWORD id);
// The jobs of a printer (all printers when empty), oldest first.
std::vector<JobRecord> Jobs(std::u16string_view printer = {});
void DeleteJob(DWORD id);
std::filesystem::path SpoolFilePath(DWORD id);

// A job's record from the bytes of its record file: nullopt when they hold
// no "key=value" line. A stored DEVMODEW that is not whole is left out.
KORLA_EXPORT std::optional<JobRecord> ParseJobRecord(DWORD id, std::string_view record);

}  // namespace korla::spooler
