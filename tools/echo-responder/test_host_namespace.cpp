#include "tools/echo-responder/test_host_namespace.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace korla::peers {
namespace {

// A namespace's identity: the device and inode of its nsfs file.
struct NamespaceId {
  dev_t device;
  ino_t inode;
  bool operator==(const NamespaceId&) const = default;
};

std::optional<NamespaceId> IdOf(const char* path) {
  struct stat s {};
  if (::stat(path, &s) != 0) return std::nullopt;
  return NamespaceId{s.st_dev, s.st_ino};
}

}  // namespace

bool InTestHostNamespace() {
  const auto own = IdOf("/proc/self/ns/net");
  if (!own) return false;
  // The first process's namespace is the system's network, when it can be seen.
  if (IdOf("/proc/1/ns/net") == own) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
    if (!entry.path().filename().string().starts_with("korla-")) continue;
    if (IdOf(entry.path().c_str()) == own) return true;
  }
  return false;
}

}  // namespace korla::peers
