// DrvDeviceCapabilities: what the printer can do, as the DC_ queries ask it.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/spooler/winspool.h"
#include "platform/win32.h"
#include "ui/common/host_process.h"
#include "ui/devmode/devmode_init.h"
#include "ui/devmode/devmode_merge.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/lang_string.h"
#include "ui/lang/language_select.h"
#include "ui/paper/custom_papers.h"
#include "ui/paper/paper_tables.h"

namespace {

using namespace korla::ui;

constexpr int kPaperNameChars = 64;
constexpr int kBinNameChars = 24;
constexpr DWORD kAnswerUnsupported = static_cast<DWORD>(-1);

struct Point {
  LONG x;
  LONG y;
};

DWORD PackExtent(DWORD x, DWORD y, bool portrait) { return portrait ? (x | (y << 16)) : (y | (x << 16)); }

DWORD Count(const std::vector<CustomPaperRecord>& custom) {
  return static_cast<DWORD>(kStandardPaperCount + custom.size());
}

DWORD Papers(WORD* out, const std::vector<CustomPaperRecord>& custom) {
  if (out) {
    for (SHORT code : PaperCodes) *out++ = static_cast<WORD>(code);
    for (const CustomPaperRecord& paper : custom) *out++ = static_cast<WORD>(paper.Code);
  }
  return Count(custom);
}

DWORD PaperSizes(Point* out, SHORT orientation, const std::vector<CustomPaperRecord>& custom) {
  if (out) {
    for (const PaperSizeEntry& row : PaperSizeTable) {
      if (orientation == DMORIENT_PORTRAIT)
        *out++ = {DotsToTenthMm(row.Width), DotsToTenthMm(row.Length)};
      else if (orientation == DMORIENT_LANDSCAPE)
        *out++ = {DotsToTenthMm(row.LandscapeWidth), DotsToTenthMm(row.LandscapeLength)};
      else
        *out++ = {0, 0};
    }
    for (const CustomPaperRecord& paper : custom) {
      LONG width = DotsToTenthMm(paper.Width), length = DotsToTenthMm(paper.Length);
      *out++ = orientation == DMORIENT_PORTRAIT ? Point{width, length} : Point{length, width};
    }
  }
  return Count(custom);
}

void StandardPaperNames(WCHAR* out, HMODULE language) {
  for (const StringIdEntry& entry : PaperNameIds) {
    LoadLangString(language, entry.StringId, out, kPaperNameChars);
    out += kPaperNameChars;
  }
}

// "<name> (<w> x <l>mm)". A name of at most 26 characters always leaves the
// label shorter than its 64-character slot.
std::u16string CustomPaperLabel(const CustomPaperRecord& paper) {
  auto millimetres = [](SHORT dots) { return std::to_string(DotsToTenthMm(dots) / 10); };
  std::string size = " (" + millimetres(paper.Width) + " x " + millimetres(paper.Length) + "mm)";
  std::u16string label(FieldText(paper.Name));
  label.append(size.begin(), size.end());
  return label;
}

DWORD PaperNames(WCHAR* out, HMODULE language, const std::vector<CustomPaperRecord>& custom) {
  if (out) {
    StandardPaperNames(out, language);
    out += kStandardPaperCount * kPaperNameChars;
    for (const CustomPaperRecord& paper : custom) {
      CopyToField(out, kPaperNameChars, CustomPaperLabel(paper));
      out += kPaperNameChars;
    }
  }
  return Count(custom);
}

DWORD Answer(WORD capability, void* output, const DriverDevmode& record, HMODULE language) {
  const DEVMODEW& dm = record.Public;
  const bool portrait = dm.dmOrientation == DMORIENT_PORTRAIT;
  switch (capability) {
    case DC_FIELDS: return dm.dmFields;
    case DC_PAPERS: return Papers(static_cast<WORD*>(output), ReadCustomPapers());
    case DC_PAPERSIZE: return PaperSizes(static_cast<Point*>(output), dm.dmOrientation, ReadCustomPapers());
    case DC_MINEXTENT: return PackExtent(762, 1270, portrait);
    case DC_MAXEXTENT: return PackExtent(2159, 3556, portrait);
    case DC_BINS:
      if (auto* bins = static_cast<WORD*>(output))
        for (const StringIdEntry& bin : BinNameIds) *bins++ = static_cast<WORD>(bin.Code);
      return BinNameIds.size();
    case DC_DUPLEX: return 1;
    case DC_SIZE: return dm.dmSize;
    case DC_EXTRA: return dm.dmDriverExtra;
    case DC_VERSION: return dm.dmSpecVersion;
    case DC_DRIVER: return dm.dmDriverVersion;
    case DC_BINNAMES:
      if (auto* names = static_cast<WCHAR*>(output))
        for (const StringIdEntry& bin : BinNameIds) {
          LoadLangString(language, bin.StringId, names, kBinNameChars);
          names += kBinNameChars;
        }
      return BinNameIds.size();
    case DC_ENUMRESOLUTIONS:
      if (output) {
        const LONG resolutions[] = {600, 600, 1200, 600};
        std::memcpy(output, resolutions, sizeof resolutions);
      }
      return 2;
    case DC_FILEDEPENDENCIES:
      if (output) *static_cast<WCHAR*>(output) = 0;
      return 0;
    case DC_TRUETYPE: return (dm.dmFields & DM_TTOPTION) ? 6 : 0;
    case DC_PAPERNAMES: return PaperNames(static_cast<WCHAR*>(output), language, ReadCustomPapers());
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 999;
    case DC_BINADJUST: return 0;
    case DC_COLLATE: return 1;
    case DC_MEDIAREADY:
      if (output) StandardPaperNames(static_cast<WCHAR*>(output), language);
      return kStandardPaperCount;
    case DC_STAPLE: return 0;
    case DC_PRINTRATEPPM: return 0;
    case DC_COLORDEVICE: return IsHostProcess(kPublisherHost) ? 1 : 0;
    default: return kAnswerUnsupported;
  }
}

bool NeedsLanguage(WORD capability) {
  return capability == DC_BINNAMES || capability == DC_PAPERNAMES || capability == DC_MEDIAREADY;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                                 PDEVMODEW pDevMode) {
  std::unique_ptr<DriverDevmode> record(new (std::nothrow) DriverDevmode{});
  if (!record) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (InitDriverDevmode(record.get(), pDeviceName) && pDevMode) ValidateAndMergeDevmode(record.get(), pDevMode);

  std::unique_ptr<LanguageModule> language;
  if (pvOutput && NeedsLanguage(iDevCap)) {
    language = std::make_unique<LanguageModule>();
    if (!language->handle()) return 0;
  }
  return Answer(iDevCap, pvOutput, *record, language ? language->handle() : nullptr);
}
