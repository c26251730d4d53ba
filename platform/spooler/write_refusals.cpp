#include "platform/spooler/write_refusals.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/kernel/machine.h"

namespace korla::spooler {
namespace {

std::filesystem::path SwitchFile() { return machine::RuntimeDir() / "spooler" / "refuse-writes"; }

std::mutex& SwitchMutex() {
  static std::mutex mutex;
  return mutex;
}

void Store(DWORD count) {
  const std::filesystem::path file = SwitchFile();
  std::error_code error;
  if (count == 0) {
    std::filesystem::remove(file, error);
    return;
  }
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream(file, std::ios::trunc) << count;
}

}  // namespace

void RefuseNextWrites(DWORD count) {
  std::lock_guard lock(SwitchMutex());
  Store(count);
}

bool TakeWriteRefusal() {
  std::lock_guard lock(SwitchMutex());
  std::ifstream in(SwitchFile());
  DWORD count = 0;
  if (!(in >> count) || count == 0) return false;
  in.close();
  Store(count - 1);
  return true;
}

}  // namespace korla::spooler
