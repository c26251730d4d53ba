// Feeds arbitrary bytes, size words included, as a caller's DEVMODE to the
// merge into the driver's record, the spooler's conversions and the output
// copy. The buffer holds as many bytes as the DEVMODE's own size words
// claim, as every caller of the driver guarantees.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/kernel/machine.h"
#include "ui/devmode/devmode_convert.h"
#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/devmode_merge.h"

namespace {

DriverDevmode g_record;
std::filesystem::path g_machine;

std::vector<BYTE> Devmode(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> bytes(std::max(size, kMinDevmodeSize), 0);
  std::memcpy(bytes.data(), data, size);
  DEVMODEW head;
  std::memcpy(&head, bytes.data(), kMinDevmodeSize);
  bytes.resize(std::max<std::size_t>(bytes.size(), std::size_t{head.dmSize} + head.dmDriverExtra), 0);
  return bytes;
}

void CheckRecord(const DriverDevmode& record) {
  if (record.Public.dmSize != sizeof(DEVMODEW) || record.Public.dmDriverExtra != kPrivateDevmodeSize ||
      record.Private.Signature != kPrivateSignature)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The paper fallback reads the user's country from a machine of its own.
  g_machine = std::filesystem::temp_directory_path() / ("korla-devmode-fuzz-" + std::to_string(getpid()));
  korla::machine::Create(g_machine, {});
  std::atexit([] { std::filesystem::remove_all(g_machine); });
  setenv("KORLA_MACHINE", g_machine.c_str(), 1);
  korla::machine::Reload();
  korla::ui::FillPublicDefaults(g_record.Public, u"KORLA QX-T7730N Series", true);
  korla::ui::FillPrivateDefaults(g_record.Private, u"Default Settings", korla::ui::NoWatermarkEntry());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> input = Devmode(data, size);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(input.data());

  DriverDevmode merged = g_record;
  ValidateAndMergeDevmode(&merged, dm);
  CheckRecord(merged);

  DriverDevmode converted = g_record;
  LONG count = sizeof converted;
  if (ConvertCallerDevmode(dm, &converted.Public, &count, 1) && count != static_cast<LONG>(sizeof converted)) std::abort();

  std::vector<BYTE> blank(sizeof(DriverDevmode), 0);
  count = static_cast<LONG>(blank.size());
  ConvertCallerDevmode(dm, reinterpret_cast<DEVMODEW*>(blank.data()), &count, 1);

  std::vector<BYTE> old(kOldLayoutSize, 0);
  count = kOldLayoutSize;
  ConvertCallerDevmode(dm, reinterpret_cast<DEVMODEW*>(old.data()), &count, 2);

  std::vector<BYTE> output(sizeof(DriverDevmode), 0);
  WriteOutputDevmode(&merged, dm, reinterpret_cast<DEVMODEW*>(output.data()));
  return 0;
}
