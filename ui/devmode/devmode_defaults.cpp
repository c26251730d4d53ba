#include "ui/devmode/devmode_defaults.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/devmode/fixed_text.h"

namespace korla::ui {

WatermarkData NoWatermarkEntry() {
  WatermarkData w{};
  CopyToField(w.Name, kNoWatermarkName);
  CopyToField(w.Typeface, kDefaultTypeface);
  w.Size = 54;
  w.Scale = 100;
  w.Position = 5;
  w.PosX = 50;
  w.PosY = 50;
  w.Darkness = 1;
  return w;
}

void FillPublicDefaults(DEVMODEW& dm, LPCWSTR deviceName, bool a4) {
  std::memset(&dm, 0, sizeof dm);
  if (deviceName) {
    std::u16string_view name(deviceName);
    CopyToField(dm.dmDeviceName, name);
  }
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmDriverVersion = kDriverVersion;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = kPrivateDevmodeSize;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_COLLATE;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  if (a4) {
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmPaperWidth = 2100;
    dm.dmPaperLength = 2970;
    CopyToField(dm.dmFormName, u"A4");
  } else {
    dm.dmPaperSize = DMPAPER_LETTER;
    dm.dmPaperWidth = 2159;
    dm.dmPaperLength = 2794;
    CopyToField(dm.dmFormName, u"Letter");
  }
  dm.dmPrintQuality = 600;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = DMBIN_AUTO;
  dm.dmColor = DMCOLOR_MONOCHROME;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 600;
  dm.dmTTOption = DMTT_BITMAP;
  dm.dmCollate = DMCOLLATE_FALSE;
  dm.dmMediaType = DMMEDIA_STANDARD;
  dm.dmDitherType = 0;
}

void FillPrivateDefaults(PrivateDevmode& priv, std::u16string_view favoriteName, const WatermarkData& noWatermark) {
  std::memset(&priv, 0, sizeof priv);
  CopyToField(priv.FavoriteName, favoriteName);
  priv.Watermark = noWatermark;
  CopyToField(priv.HeaderFontName, kDefaultTypeface);
  priv.HeaderFontSize = 9;
  priv.HeaderBold = 1;
  for (std::size_t i = 0; i < kCustomPaperCount; ++i) {
    CustomPaperRecord& paper = priv.CustomPaperSize[i];
    paper.Width = 4960;
    paper.Length = 7015;
    char narrow[16];
    std::snprintf(narrow, sizeof narrow, "Custom %zu", i + 1);
    CopyToField(paper.Name, std::u16string(narrow, narrow + std::strlen(narrow)));
  }
  priv.Duplex = 1;
  priv.ColorMode = 1;
  priv.ScaleRadio = 100;
  priv.Zoom = 100;
  priv.MultipleUp = 1;
  priv.FeedOrient = 1;
  priv.MarginsAutoFit = 1;
  priv.FavoriteIndex = 26;
  priv.ColorTemperature = 1;
  priv.GammaCorrection = 3;
  priv.Thickness = 1;
  priv.Signature = kPrivateSignature;
}

}  // namespace korla::ui
