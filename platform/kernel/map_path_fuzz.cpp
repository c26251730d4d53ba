// Arbitrary Windows paths mapped to host files in a machine whose drive C:
// holds links of every kind: out of the machine (absolute and relative), to
// places inside, back in from outside, in a loop, chained and dangling. No
// mapped path may lead out of the machine's drives, and a mapped path maps
// back to a Windows path. The first byte chooses whether a final link is
// followed or kept; the rest is the path's UTF-16 code units.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/machine.h"

namespace fs = std::filesystem;
namespace machine = korla::machine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (fs::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  const fs::path root = folder;
  machine::Create(root, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  machine::Reload();
  const fs::path c = root / "drives" / "c";
  fs::create_symlink("/", c / "Out");
  fs::create_symlink("../../..", c / "Up");
  fs::create_symlink(root, c / "Machine");
  fs::create_symlink("Windows", c / "In");
  fs::create_symlink("In/System32", c / "Chain");
  fs::create_symlink("Loop", c / "Loop");
  fs::create_symlink("nothing/here", c / "Dangling");
  fs::create_symlink("../../../drives/c", c / "Windows" / "Back");
  fs::create_symlink("../../../../etc", c / "Windows" / "Etc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto finalLink = data[0] & 1 ? machine::FinalLink::kKeep : machine::FinalLink::kFollow;
  std::u16string path;
  for (std::size_t i = 1; i + 1 < size; i += 2) path.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  DWORD error = 0;
  const auto host = machine::MapPath(path, &error, finalLink);
  if (!host) return 0;
  // A kept final link is the link itself: it must lie inside, in a folder
  // that leads inside (a drive's own folder lies in the drives folder).
  const bool inside = finalLink == machine::FinalLink::kKeep
                          ? machine::PathInDrives(*host) && (!machine::PathInDrives(host->parent_path()) ||
                                                             machine::LeadsInsideDrives(host->parent_path()))
                          : machine::LeadsInsideDrives(*host);
  if (!inside) {
    std::fprintf(stderr, "mapped out of the machine's drives: %s\n", host->c_str());
    std::abort();
  }
  if (!machine::WindowsPathOf(*host)) {
    std::fprintf(stderr, "a mapped path has no Windows path: %s\n", host->c_str());
    std::abort();
  }
  return 0;
}
