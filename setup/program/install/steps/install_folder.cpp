// The install folder: Program Files and each level of the folder chain.
#include "setup/operations/package_paths.h"
#include "setup/program/install/steps/install_sequence.h"

namespace setup {

std::optional<std::u16string> InstallFolder(std::u16string_view programFiles, std::size_t capacity) {
  std::u16string folder(programFiles);
  for (const std::u16string& level : FolderChain()) folder = JoinLevel(folder, level);
  folder += u'\\';
  if (!Fits(folder, capacity)) return std::nullopt;
  return folder;
}

}  // namespace setup
