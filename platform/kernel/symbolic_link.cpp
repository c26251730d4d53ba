// CreateSymbolicLinkW: links whose targets stay inside the machine's drives.
#include <cerrno>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
using namespace korla::kernel;
using namespace korla::kernel::files;
namespace machine = korla::machine;

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The target as a full Windows path: a relative one from the link's folder,
// a rooted one on the link's drive.
std::u16string TargetPath(const std::u16string& linkPath, std::u16string_view target) {
  if (target.size() >= 2 && target[1] == u':') return std::u16string(target);
  if (!target.empty() && IsSeparator(target[0])) return linkPath.substr(0, 2) + std::u16string(target);
  return linkPath.substr(0, linkPath.find_last_of(u'\\') + 1) + std::u16string(target);
}

}  // namespace

WINAPI_EXPORT BOOLEAN WINAPI CreateSymbolicLinkW(LPCWSTR link, LPCWSTR target, DWORD flags) {
  if (!link || !target || !*target || (flags & ~(SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)))
    return Fail(ERROR_INVALID_PARAMETER);
  const auto facts = machine::GetFacts();
  if (!facts.administrator || !facts.elevated) return Fail(ERROR_PRIVILEGE_NOT_HELD);
  DWORD error = ERROR_PATH_NOT_FOUND;
  const auto linkPath = machine::FullWindowsPath(korla::text::View(link), &error);
  if (!linkPath) return Fail(error);
  const auto linkHost = Map(linkPath->c_str(), machine::FinalLink::kKeep);
  if (!linkHost) return FALSE;
  // A target that would leave the drive is no place of the machine.
  error = ERROR_ACCESS_DENIED;
  const auto targetPath = machine::FullWindowsPath(TargetPath(*linkPath, korla::text::View(target)), &error);
  if (!targetPath) return Fail(error == ERROR_BAD_PATHNAME ? ERROR_ACCESS_DENIED : error);
  const auto targetHost = Map(targetPath->c_str(), machine::FinalLink::kKeep);
  if (!targetHost) return FALSE;
  // Kept relative to the link's folder, so the machine's folder may move.
  const auto from = machine::PathInDrives(linkHost->parent_path());
  const auto to = machine::PathInDrives(*targetHost);
  if (!from || !to) return Fail(ERROR_PATH_NOT_FOUND);
  if (machine::SymlinkInDrives(to->lexically_relative(*from).string(), *linkHost) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : Fail(ErrorFromErrno(errno));
}
