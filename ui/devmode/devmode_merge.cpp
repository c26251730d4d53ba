#include "ui/devmode/devmode_merge.h"

#include <algorithm>
#include <cstring>

#include "ui/devmode/devmode_init.h"
#include "ui/paper/paper_tables.h"

namespace {

using korla::ui::PaperCodes;

constexpr SHORT kMaxCopies = 999;

// The four version words that make a DEVMODE's layout.
struct Layout {
  WORD specVersion;
  WORD driverVersion;
  WORD size;
  WORD driverExtra;
};

Layout OwnLayout(const DEVMODEW* dm) {
  return {GetDevmodeSpecVersion(dm), dm->dmDriverVersion, dm->dmSize, dm->dmDriverExtra};
}

void SetLayout(DEVMODEW* dm, const Layout& layout) {
  dm->dmSpecVersion = layout.specVersion;
  dm->dmDriverVersion = layout.driverVersion;
  dm->dmSize = layout.size;
  dm->dmDriverExtra = layout.driverExtra;
}

// The layout ConvertDevmode gives the target.
Layout TargetLayout(const DEVMODEW* target, const DEVMODEW* source) {
  return OwnLayout(target->dmDriverVersion != 0 ? target : source);
}

const BYTE* PrivateBytes(const DEVMODEW* dm) { return reinterpret_cast<const BYTE*>(dm) + dm->dmSize; }

bool IsDriverPrivateBlock(const DEVMODEW* dm) {
  if (dm->dmDriverVersion != kDriverVersion || dm->dmSpecVersion != DM_SPECVERSION ||
      dm->dmDriverExtra != kPrivateDevmodeSize)
    return false;
  DWORD signature;
  std::memcpy(&signature, PrivateBytes(dm), sizeof signature);
  return signature == kPrivateSignature;
}

void SetPaper(DEVMODEW& dm, SHORT code, SHORT width, SHORT length) {
  dm.dmPaperSize = code;
  dm.dmPaperWidth = width;
  dm.dmPaperLength = length;
}

void MergePaper(DEVMODEW& target, const DEVMODEW& source) {
  if (std::find(PaperCodes.begin(), PaperCodes.end(), source.dmPaperSize) != PaperCodes.end()) {
    korla::ui::PaperMetrics metrics{};
    korla::ui::GetPaperMetrics(nullptr, source.dmPaperSize, 0, &metrics, false);
    SetPaper(target, source.dmPaperSize, korla::ui::DotsToTenthMm(metrics.Width),
             korla::ui::DotsToTenthMm(metrics.Length));
  } else if (source.dmPaperWidth >= 750 && source.dmPaperWidth <= 2160 && source.dmPaperLength >= 1480 &&
             source.dmPaperLength <= 3560 && source.dmPaperSize != 0) {
    SetPaper(target, source.dmPaperSize, source.dmPaperWidth, source.dmPaperLength);
  } else if (UsesA4Paper()) {
    SetPaper(target, DMPAPER_A4, 2100, 2970);
  } else {
    SetPaper(target, DMPAPER_LETTER, 2159, 2794);
  }
}

}  // namespace

WORD GetDevmodeSpecVersion(const DEVMODEW* devmode) {
  if (!devmode) return 0;
  switch (devmode->dmSize) {
    case 192: return 0x320;
    case 216: return 0x400;
    case 224: return 0x401;
    default: return devmode->dmSpecVersion;
  }
}

INT MergePublicDevmode(DriverDevmode* record, const DEVMODEW* source) {
  if (!record || !source || source->dmDeviceName[0] == 0) return 0;
  DEVMODEW& target = record->Public;
  auto both = [&](DWORD bits) { return (target.dmFields & bits) && (source->dmFields & bits); };

  if (both(DM_ORIENTATION) && (source->dmOrientation == DMORIENT_PORTRAIT || source->dmOrientation == DMORIENT_LANDSCAPE))
    target.dmOrientation = source->dmOrientation;
  if (both(DM_COPIES) && source->dmCopies >= 1 && source->dmCopies <= kMaxCopies) target.dmCopies = source->dmCopies;
  if (both(DM_PRINTQUALITY)) target.dmPrintQuality = source->dmPrintQuality;
  if (both(DM_YRESOLUTION) && (source->dmYResolution == 600 || source->dmYResolution == 1200)) target.dmYResolution = 600;
  if (both(DM_DUPLEX)) {
    SHORT duplex = source->dmDuplex;
    if (duplex >= DMDUP_SIMPLEX && duplex <= DMDUP_HORIZONTAL) target.dmDuplex = duplex;
    if (duplex == 5) {
      target.dmDuplex = duplex;
      if (source->dmDriverExtra == kPrivateDevmodeSize)
        std::memcpy(&record->Private.Duplex, PrivateBytes(source) + offsetof(PrivateDevmode, Duplex),
                    sizeof record->Private.Duplex);
    }
  }
  if (source->dmMediaType != 0) target.dmMediaType = source->dmMediaType;
  if (both(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) MergePaper(target, *source);
  if (both(DM_DEFAULTSOURCE) && source->dmDefaultSource >= 1) target.dmDefaultSource = source->dmDefaultSource;
  if (both(DM_SCALE)) target.dmScale = source->dmScale;
  if (both(DM_COLLATE) && (source->dmCollate == DMCOLLATE_FALSE || source->dmCollate == DMCOLLATE_TRUE))
    target.dmCollate = source->dmCollate;
  if (both(DM_COLOR)) target.dmColor = DMCOLOR_MONOCHROME;
  return 1;
}

INT ValidateAndMergeDevmode(DriverDevmode* record, const DEVMODEW* source) {
  if (!source) return 1;
  if (!record) return 0;
  DEVMODEW& target = record->Public;
  if (source->dmDeviceName[0] == 0 || source->dmSize != sizeof(DEVMODEW) || GetDevmodeSpecVersion(source) == 0 ||
      GetDevmodeSpecVersion(&target) == 0 || source->dmFields == 0)
    return 0;

  Layout kept = target.dmDriverVersion != 0
                    ? OwnLayout(&target)
                    : Layout{source->dmSpecVersion, source->dmDriverVersion, sizeof(DEVMODEW), source->dmDriverExtra};
  MergePublicDevmode(record, source);
  if (IsDriverPrivateBlock(source) && target.dmDriverExtra == kPrivateDevmodeSize) {
    std::memcpy(&record->Private, PrivateBytes(source), kPrivateDevmodeSize);
    ValidatePrivateDevmode(&record->Private);
  }
  SetLayout(&target, kept);
  return 1;
}

DWORD ConvertedDevmodeSize(const DEVMODEW* target, const DEVMODEW* source) {
  Layout layout = TargetLayout(target, source);
  return DWORD{layout.size} + layout.driverExtra;
}

DWORD ConvertDevmode(DEVMODEW* target, const DEVMODEW* source) {
  if (!target || !source || GetDevmodeSpecVersion(source) == 0 || GetDevmodeSpecVersion(target) == 0) return 0;
  Layout layout = TargetLayout(target, source);
  // The version words must fit into the layout's public part.
  if (layout.size < kMinDevmodeSize) return 0;

  BYTE* out = reinterpret_cast<BYTE*>(target);
  const DWORD publicBytes = std::min(source->dmSize, layout.size);
  const WORD sourceSize = source->dmSize;
  const WORD sourceExtra = source->dmDriverExtra;
  std::memmove(out, source, publicBytes);
  SetLayout(target, layout);

  if (layout.driverExtra == sourceExtra) {
    std::memmove(out + layout.size, reinterpret_cast<const BYTE*>(source) + sourceSize, layout.driverExtra);
    return publicBytes + layout.driverExtra;
  }
  std::memset(out + layout.size, 0, layout.driverExtra);
  return publicBytes;
}

INT WriteOutputDevmode(const DriverDevmode* record, const DEVMODEW* input, DEVMODEW* output) {
  if (!output || !record) return 0;
  const DEVMODEW& source = record->Public;
  if (!input) {
    std::memcpy(output, record, std::min<std::size_t>(DWORD{source.dmSize} + source.dmDriverExtra, sizeof *record));
    return 1;
  }
  const DEVMODEW& bySize = input->dmSize < source.dmSize ? *input : source;
  const DEVMODEW& byExtra = input->dmDriverExtra < source.dmDriverExtra ? *input : source;
  output->dmSpecVersion = bySize.dmSpecVersion;
  output->dmSize = bySize.dmSize;
  output->dmDriverVersion = byExtra.dmDriverVersion;
  output->dmDriverExtra = byExtra.dmDriverExtra;
  return ConvertDevmode(output, &source) > 0 ? 1 : 0;
}
