#include "driver/default_devmode.h"

#include <algorithm>
#include <vector>

#include "driver/render_devmode.h"

namespace korla::render {

namespace {

// A zeroed block of at least `bytes`, aligned for the structures laid into it.
std::vector<std::uint64_t> ZeroedBlock(std::size_t bytes) {
  return std::vector<std::uint64_t>((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
}

}  // namespace

std::optional<DriverDevmode> GetDefaultDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return std::nullopt;
  std::vector<std::uint64_t> info = ZeroedBlock(needed);
  if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info.data()), needed, &needed)) return std::nullopt;
  LPWSTR name = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName;

  const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size <= 0) return std::nullopt;
  // Never smaller than the whole record, so that whatever its sizes claim is read inside the block.
  std::vector<std::uint64_t> block = ZeroedBlock(std::max<std::size_t>(size, sizeof(DriverDevmode)));
  auto* devmode = reinterpret_cast<DEVMODEW*>(block.data());
  if (DocumentPropertiesW(nullptr, printer, name, devmode, nullptr, DM_OUT_BUFFER) != IDOK) return std::nullopt;
  return TakeDevmode(*devmode);
}

}  // namespace korla::render
