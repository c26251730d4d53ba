#include "driver/render_devmode.h"

#include <cstring>

#include "driver/paper_table.h"
#include "ui/devmode/devmode_defaults.h"

namespace korla::render {

namespace {

constexpr std::size_t kPublicSize = sizeof(DEVMODEW);

template <typename T>
void Keep(T& value, int low, int high, T repair) {
  if (value < low || value > high) value = repair;
}

bool CarriesPrivateBlock(const DEVMODEW& dm) {
  if (dm.dmSize != kPublicSize || dm.dmDriverExtra < kPrivateDevmodeSize) return false;
  DWORD signature;
  std::memcpy(&signature, reinterpret_cast<const BYTE*>(&dm) + kPublicSize, sizeof signature);
  return signature == kPrivateSignature;
}

// Writes back a repaired public field when `dm` holds it.
template <typename T>
void WriteBack(DEVMODEW& dm, const DEVMODEW& repaired, T DEVMODEW::*field) {
  const std::size_t end = reinterpret_cast<const BYTE*>(&(repaired.*field)) - reinterpret_cast<const BYTE*>(&repaired) +
                          sizeof(T);
  if (end <= dm.dmSize) dm.*field = repaired.*field;
}

}  // namespace

void ValidateDevmodeForRender(DriverDevmode& record) {
  PrivateDevmode& p = record.Private;
  DEVMODEW& dm = record.Public;
  p.Signature = kPrivateSignature;
  p.ColorMode = 1;
  if (p.Duplex != 1 && p.Duplex != 5) p.Duplex = 1;
  Keep<INT>(p.ScaleRadio, 25, 400, 100);
  if (p.MultipleUp != 1 && p.MultipleUp != 2 && p.MultipleUp != 4 && p.MultipleUp != 9 && p.MultipleUp != 22)
    p.MultipleUp = 1;
  Keep<SHORT>(p.Thickness, 0, 4, 2);
  Keep<SHORT>(p.Zoom, 25, 400, 100);
  const std::optional<PrinterPaperEntry> paper = FindPrinterPaper(dm.dmPaperSize);
  if (!paper) {
    Keep<SHORT>(dm.dmPaperWidth, 750, 2160, 2100);
    Keep<SHORT>(dm.dmPaperLength, 1480, 3560, 2970);
  } else if (paper->manualFeedOnly) {
    dm.dmDefaultSource = DMBIN_MANUAL;
  }
}

DriverDevmode TakeDevmode(DEVMODEW& dm) {
  DriverDevmode record{};
  ui::FillPublicDefaults(record.Public, u"", true);
  std::memcpy(&record.Public, &dm, std::min<std::size_t>(dm.dmSize, kPublicSize));
  record.Public.dmSize = kPublicSize;
  record.Public.dmDriverExtra = kPrivateDevmodeSize;

  const bool ownBlock = CarriesPrivateBlock(dm);
  if (ownBlock)
    std::memcpy(&record.Private, reinterpret_cast<const BYTE*>(&dm) + kPublicSize, sizeof(PrivateDevmode));
  else
    ui::FillPrivateDefaults(record.Private, u"", ui::NoWatermarkEntry());

  ValidateDevmodeForRender(record);

  WriteBack(dm, record.Public, &DEVMODEW::dmPaperLength);
  WriteBack(dm, record.Public, &DEVMODEW::dmPaperWidth);
  WriteBack(dm, record.Public, &DEVMODEW::dmDefaultSource);
  if (ownBlock) std::memcpy(reinterpret_cast<BYTE*>(&dm) + kPublicSize, &record.Private, sizeof(PrivateDevmode));
  return record;
}

}  // namespace korla::render
