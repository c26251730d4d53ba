#include "ui/devmode/devmode_fields.h"

#include <cstring>
#include <iterator>

namespace {

struct FieldEntry {
  int slot;
  const char* name;
  std::size_t width;
  std::size_t offset;
};

#define KORLA_FIELD(slot, name, member) \
  FieldEntry { slot, name, sizeof(PrivateDevmode::member), offsetof(PrivateDevmode, member) }

// Slots 3, 27, 28, 43, 44 and 53 stay empty.
const FieldEntry kFields[] = {
    KORLA_FIELD(0, "OutputSize", OutputSize),
    KORLA_FIELD(1, "ScaleFlag", ScaleFlag),
    KORLA_FIELD(2, "ScaleRadio", ScaleRadio),
    KORLA_FIELD(4, "FeedOrient", FeedOrient),
    KORLA_FIELD(5, "PosterPrint", PosterPrint),
    KORLA_FIELD(6, "MultipleUp", MultipleUp),
    KORLA_FIELD(7, "PageOrder", PageOrder),
    KORLA_FIELD(8, "PageBorder", PageBorder),
    KORLA_FIELD(9, "MixedOrient", MixedOrient),
    KORLA_FIELD(10, "PosterType", PosterType),
    KORLA_FIELD(11, "CropMarks", CropMarks),
    KORLA_FIELD(12, "BookletPrint", BookletPrint),
    KORLA_FIELD(13, "BookletBinding", BookletBinding),
    KORLA_FIELD(14, "BookletSubsets", BookletSubsets),
    KORLA_FIELD(15, "BookletSheets", BookletSheets),
    KORLA_FIELD(16, "BookletGutter", BookletGutter),
    KORLA_FIELD(17, "BookletAutoFit", BookletAutoFit),
    KORLA_FIELD(18, "BoookletMargins", BoookletMargins),
    KORLA_FIELD(19, "Rotate", Rotate),
    KORLA_FIELD(20, "ImageShift", ImageShift),
    KORLA_FIELD(21, "MarginsAutoFit", MarginsAutoFit),
    KORLA_FIELD(22, "Side", Side),
    KORLA_FIELD(23, "PrintPosition", PrintPosition),
    KORLA_FIELD(24, "AdjustPrintPosition", AdjustPrintPosition),
    KORLA_FIELD(25, "LeftRight", LeftRight),
    KORLA_FIELD(26, "UpDown", UpDown),
    KORLA_FIELD(29, "FavoriteName", FavoriteName),
    KORLA_FIELD(30, "FavoriteIndex", FavoriteIndex),
    KORLA_FIELD(31, "FirstPageOnly", FirstPageOnly),
    KORLA_FIELD(32, "WatermarkData", Watermark),
    KORLA_FIELD(33, "OverlayFlag", OverlayFlag),
    KORLA_FIELD(34, "OverlayFileName", OverlayFileName),
    KORLA_FIELD(35, "HeaderBold", HeaderBold),
    KORLA_FIELD(36, "HeaderItalic", HeaderItalic),
    KORLA_FIELD(37, "HeaderFontSize", HeaderFontSize),
    KORLA_FIELD(38, "HeaderFontName", HeaderFontName),
    KORLA_FIELD(39, "PrintItems", PrintItems),
    KORLA_FIELD(40, "CustomPaperSize", CustomPaperSize),
    KORLA_FIELD(41, "SourceTray", SourceTray),
    KORLA_FIELD(42, "ManualDuplex", ManualDuplex),
    KORLA_FIELD(45, "DuplexIndex", DuplexIndex),
    KORLA_FIELD(46, "HeaderColor", HeaderColor),
    KORLA_FIELD(47, "HeaderColorIndex", HeaderColorIndex),
    KORLA_FIELD(48, "Side2", Side2),
    KORLA_FIELD(49, "TonerSavingMode", TonerSavingMode),
    KORLA_FIELD(50, "ScreenType", ScreenType),
    KORLA_FIELD(51, "Duplex", Duplex),
    KORLA_FIELD(52, "ColorMode", ColorMode),
    KORLA_FIELD(54, "ImageAdjustMode", ImageAdjustMode),
    KORLA_FIELD(55, "ImageType", ImageType),
    KORLA_FIELD(56, "ApplyElements", ApplyElements),
    KORLA_FIELD(57, "DocumentElement", DocumentElement),
    KORLA_FIELD(58, "Brightness", Brightness),
    KORLA_FIELD(59, "Constrast", Constrast),
    KORLA_FIELD(60, "AdjustBalance", AdjustBalance),
    KORLA_FIELD(61, "TargetColor", TargetColor),
    KORLA_FIELD(62, "Highlights", Highlights),
    KORLA_FIELD(63, "Midtones", Midtones),
    KORLA_FIELD(64, "Shadows", Shadows),
    KORLA_FIELD(65, "Profile", Profile),
    KORLA_FIELD(66, "ColorTemperature", ColorTemperature),
    KORLA_FIELD(67, "GammaCorrection", GammaCorrection),
    KORLA_FIELD(68, "Monitor", Monitor),
    KORLA_FIELD(69, "InputImage", InputImage),
    KORLA_FIELD(70, "Saturation", Saturation),
    KORLA_FIELD(71, "ImageInputIndex", ImageInputIndex),
    KORLA_FIELD(72, "Mismatch", Mismatch),
    KORLA_FIELD(73, "Rotate180", Rotate180),
    KORLA_FIELD(74, "Mirror", Mirror),
    KORLA_FIELD(75, "Thickness", Thickness),
    KORLA_FIELD(76, "Negative", Negative),
};
#undef KORLA_FIELD
static_assert(std::size(kFields) == 71);

const DevmodeFieldDesc* FindField(const DevmodeFieldContext& context, const char* name) {
  if (!name) return nullptr;
  for (const DevmodeFieldDesc& desc : context.Fields)
    if (std::strncmp(desc.Name, name, sizeof desc.Name) == 0 && std::strlen(name) < sizeof desc.Name) return &desc;
  return nullptr;
}

// The id's 16-bit slot in the public part, or null for ids without one.
SHORT* PublicShort(DEVMODEW& dm, DWORD id) {
  switch (id) {
    case DM_ORIENTATION: return &dm.dmOrientation;
    case DM_PAPERSIZE: return &dm.dmPaperSize;
    case DM_PAPERLENGTH: return &dm.dmPaperLength;
    case DM_PAPERWIDTH: return &dm.dmPaperWidth;
    case DM_SCALE: return &dm.dmScale;
    case DM_COPIES: return &dm.dmCopies;
    case DM_DEFAULTSOURCE: return &dm.dmDefaultSource;
    case DM_PRINTQUALITY: return &dm.dmPrintQuality;
    case DM_COLOR: return &dm.dmColor;
    case DM_DUPLEX: return &dm.dmDuplex;
    case DM_YRESOLUTION: return &dm.dmYResolution;
    case DM_COLLATE: return &dm.dmCollate;
    default: return nullptr;
  }
}

// Gives the stored value when it lies in low..high, else stores and gives `repair`.
SHORT Checked(SHORT& stored, SHORT low, SHORT high, SHORT repair) {
  if (stored < low || stored > high) stored = repair;
  return stored;
}

}  // namespace

void BuildDevmodeFieldTable(DevmodeFieldContext* context) {
  if (!context) return;
  std::memset(context->Fields, 0, sizeof context->Fields);
  for (const FieldEntry& entry : kFields) {
    DevmodeFieldDesc& desc = context->Fields[entry.slot];
    std::strncpy(desc.Name, entry.name, sizeof desc.Name - 1);
    desc.Width = static_cast<INT>(entry.width);
    desc.Offset = static_cast<INT>(entry.offset);
  }
}

HRESULT GetPrivateField(const DevmodeFieldContext* context, const char* name, void* buffer, INT size) {
  if (!context) return E_PENDING;
  const DevmodeFieldDesc* desc = FindField(*context, name);
  if (!desc) return E_INVALIDARG;
  if (size != desc->Width) return STRSAFE_E_INSUFFICIENT_BUFFER;
  if (!context->Private) return E_FAIL;
  std::memcpy(buffer, reinterpret_cast<const BYTE*>(context->Private) + desc->Offset, static_cast<std::size_t>(size));
  return S_OK;
}

HRESULT SetPrivateField(DevmodeFieldContext* context, const char* name, const void* data, INT size) {
  if (!context) return E_PENDING;
  if (!context->Private) return E_FAIL;
  const DevmodeFieldDesc* desc = FindField(*context, name);
  if (!desc) return E_INVALIDARG;
  if (size != desc->Width) return STRSAFE_E_INSUFFICIENT_BUFFER;
  std::memcpy(reinterpret_cast<BYTE*>(context->Private) + desc->Offset, data, static_cast<std::size_t>(size));
  return S_OK;
}

HRESULT GetPublicField(DevmodeFieldContext* context, DWORD id, SHORT* value) {
  if (!value) return S_OK;
  // Callers rely on S_OK for every id; an id without a field gives 0.
  *value = 0;
  if (!context || !context->Public) return S_OK;
  DEVMODEW& dm = *context->Public;
  switch (id) {
    case DM_ORIENTATION: *value = Checked(dm.dmOrientation, 0, 2, 1); break;
    case DM_PAPERSIZE: *value = dm.dmPaperSize; break;
    case DM_PAPERLENGTH: *value = dm.dmPaperLength; break;
    case DM_PAPERWIDTH: *value = dm.dmPaperWidth; break;
    case DM_SCALE: *value = 100; break;
    case DM_COPIES: *value = Checked(dm.dmCopies, 1, 999, 1); break;
    case DM_DEFAULTSOURCE: *value = dm.dmDefaultSource; break;
    case DM_DUPLEX: *value = Checked(dm.dmDuplex, 1, 5, 1); break;
    case DM_COLLATE: *value = Checked(dm.dmCollate, 0, 0x7FFF, 0); break;
    case kReverseOrderFieldId:
      if (context->Private) *value = Checked(context->Private->ReverseOrder, 0, 0x7FFF, 0);
      break;
    case DM_MEDIATYPE: {
      auto media = static_cast<SHORT>(dm.dmMediaType & 0xFFFF);
      if (media < 1 || media > 289) {
        media = 1;
        dm.dmMediaType = 1;
      }
      *value = media;
      break;
    }
    default: break;
  }
  return S_OK;
}

HRESULT SetPublicField(DevmodeFieldContext* context, DWORD id, SHORT value) {
  if (!context || !context->Public) return E_FAIL;
  DEVMODEW& dm = *context->Public;
  switch (id) {
    case DM_SCALE:
      if (!context->Private) return E_FAIL;
      dm.dmScale = value;
      context->Private->Zoom = value;
      return S_OK;
    case kReverseOrderFieldId:
      if (!context->Private) return E_FAIL;
      context->Private->ReverseOrder = value;
      return S_OK;
    case DM_MEDIATYPE:
      dm.dmMediaType = static_cast<DWORD>(static_cast<INT>(value));
      return S_OK;
    case kCustomFormFieldId:
      dm.dmFields |= DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH;
      return S_OK;
    default:
      if (SHORT* field = PublicShort(dm, id)) {
        *field = value;
        return S_OK;
      }
      return E_FAIL;
  }
}
