/*
 * Builds the language DLL's path and checks for the package's printer and scanner INF files. Each
 * file name comes from configuration and is taken relative to setup::ProgramFolder.
 */
#include "setup/operations/inf_location.h"

#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"

namespace {

bool ExistsInProgramFolder(const std::u16string& relative) {
  const std::u16string folder = setup::ProgramFolder();
  // With the program folder unknown, nothing can be found there.
  if (folder.empty()) return false;
  const std::u16string path = folder + relative;
  return setup::Fits(path) && PathFileExistsW(path.c_str());
}

}  // namespace

void GetLanguageDllPath(LPWSTR path, LPCWSTR languageKey, std::size_t capacity) {
  const std::u16string folder = setup::ProgramFolder();
  if (folder.empty()) return;
  const std::u16string dll = setup::ReplaceSystembit(setup::ConfigTextById(setup::paths::kSetupDll, languageKey ? languageKey : u""));
  const std::u16string full = folder + dll;
  // A path too long for the capacity leaves the caller's buffer untouched, as an unknown folder
  // does.
  if (setup::Fits(full, capacity)) korla::text::CopyTruncated(full, path, capacity);
}

bool PrinterInfExists() {
  const std::u16string inf = setup::ConfigTextById(setup::paths::kInfInPackage, u"PRINTER");
  return !inf.empty() && ExistsInProgramFolder(inf);
}

bool ScannerInfExists(LPCWSTR modelName) {
  const std::u16string inf = setup::ConfigTextById(setup::paths::kScannerInf, modelName ? modelName : u"");
  // A model with no configured scanner INF counts as present, but only while the program folder is
  // known.
  return inf.empty() ? !setup::ProgramFolder().empty() : ExistsInProgramFolder(inf);
}
