#include "ui/devmode/devmode_repair.h"

#include <algorithm>
#include <iterator>

#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

template <typename T>
void Keep(T& value, T low, T high, T repair) {
  if (value < low || value > high) value = repair;
}

template <std::size_t N>
void KeepEach(SHORT (&values)[N], SHORT low, SHORT high) {
  for (SHORT& v : values) Keep<SHORT>(v, low, high, 0);
}

template <std::size_t N>
void Terminate(WCHAR (&field)[N], std::size_t at) {
  static_assert(N > 0);
  field[std::min(at, N - 1)] = 0;
}

// A field without a terminating zero becomes empty.
template <std::size_t N>
void EmptyUnlessTerminated(WCHAR (&field)[N]) {
  if (std::find(std::begin(field), std::end(field), u'\0') == std::end(field)) field[0] = 0;
}

}  // namespace

void RepairWatermarkData(WatermarkData& w) {
  Keep<SHORT>(w.Index, 0, 32, 0);
  Keep<SHORT>(w.Type, 0, 2, 0);
  Terminate(w.Name, 32);
  Terminate(w.Text, 64);
  Terminate(w.Typeface, 31);
  Terminate(w.FileName, 259);
  Keep<SHORT>(w.Size, 6, 600, 72);
  Keep<SHORT>(w.Bold, 0, 1, 0);
  Keep<SHORT>(w.Italic, 0, 1, 0);
  Keep<SHORT>(w.Transparent, 0, 1, 0);
  Keep<SHORT>(w.Border, 0, 2, 0);
  Keep<SHORT>(w.Angle, -90, 90, 0);
  Keep<SHORT>(w.Scale, 0, 1000, 0);
  Keep<SHORT>(w.Position, 0, 10, 0);
  Keep<SHORT>(w.Repeat, 0, 1, 0);
  Keep<SHORT>(w.FaceChosen, 0, 1, 0);
  Keep<DWORD>(w.Color, 0, 0xFFFFFF, 0x33FF);
  Keep<SHORT>(w.Reserved, 0, 7, 0);
}

void RepairCustomPaperRecord(CustomPaperRecord& paper) {
  Keep<SHORT>(paper.Length, 3000, 8400, 7015);
  Keep<SHORT>(paper.Width, 1800, 5100, 4960);
  Terminate(paper.Name, 24);
}

void RepairPrivateDevmode(PrivateDevmode& p, const std::function<std::u16string()>& defaultFavoriteName) {
  Keep<INT>(p.OutputSize, 0, INT{0x7FFFFFFF}, 0);
  Keep<INT>(p.ScaleFlag, 0, 2, 0);
  Keep<INT>(p.ScaleRadio, 25, 400, 100);
  Keep<SHORT>(p.MultipleUp, 1, 23, 1);
  Keep<SHORT>(p.PageOrder, 0, 5, 0);
  Keep<SHORT>(p.PageBorder, 0, 1, 0);
  Keep<SHORT>(p.MixedOrient, 0, 2, 0);
  Keep<SHORT>(p.PosterPrint, 0, 1, 0);
  Keep<SHORT>(p.PosterType, 0, 2, 0);
  Keep<SHORT>(p.CropMarks, 0, 1, 0);
  Keep<SHORT>(p.SourceTray, 0, 2, 0);
  Keep<SHORT>(p.Rotate, 0, 3, 0);
  Keep<SHORT>(p.FeedOrient, 1, 2, 1);
  Keep<SHORT>(p.ManualDuplex, 0, 1, 0);
  Keep<SHORT>(p.ImageShift, 0, 8, 0);
  Keep<SHORT>(p.MarginsAutoFit, 0, 1, 1);
  Keep<SHORT>(p.Side, 0, 1181, 0);
  Keep<SHORT>(p.Side2, 0, 1181, 0);
  Keep<SHORT>(p.PrintPosition, 0, 4, 0);
  Keep<SHORT>(p.AdjustPrintPosition, 0, 1, 0);
  Keep<SHORT>(p.LeftRight, -1181, 1181, 0);
  Keep<SHORT>(p.UpDown, -1181, 1181, 0);

  Terminate(p.FavoriteName, 255);
  if (FieldText(p.FavoriteName).size() > 32) CopyToField(p.FavoriteName, defaultFavoriteName());
  Keep<SHORT>(p.FavoriteIndex, 0, 29, 26);

  Keep<SHORT>(p.ImageAdjustMode, 0, 2, 0);
  Keep<SHORT>(p.ImageType[0], 0, 2, 0);
  Keep<SHORT>(p.ImageType[1], 0, 3, 0);
  Keep<SHORT>(p.ApplyElements, 0, 1, 0);
  Keep<SHORT>(p.DocumentElement, 0, 2, 0);
  KeepEach(p.Brightness, -100, 100);
  KeepEach(p.Constrast, -100, 100);
  KeepEach(p.Saturation, -100, 100);
  Keep<SHORT>(p.AdjustBalance, 0, 1, 0);
  Keep<SHORT>(p.TargetColor, 0, 3, 0);
  KeepEach(p.Highlights, -3, 3);
  KeepEach(p.Midtones, -3, 3);
  KeepEach(p.Shadows, -3, 3);
  Keep<SHORT>(p.Profile, 0, 2, 0);
  Keep<SHORT>(p.ColorTemperature, 0, 2, 1);
  Keep<SHORT>(p.GammaCorrection, 0, 4, 3);
  Keep<SHORT>(p.ImageInputIndex, 0, 2, 0);
  EmptyUnlessTerminated(p.Monitor);
  EmptyUnlessTerminated(p.InputImage);
  Keep<SHORT>(p.ScreenType, 0, 3, 0);
  Keep<SHORT>(p.TonerSavingMode, 0, 3, 0);
  Keep<SHORT>(p.Rotate180, 0, 1, 0);
  Keep<SHORT>(p.Mirror, 0, 1, 0);
  Keep<SHORT>(p.Thickness, 0, 2, 1);
  Keep<SHORT>(p.Negative, 0, 1, 0);
  Keep<SHORT>(p.FirstPageOnly, 0, 1, 0);
  RepairWatermarkData(p.Watermark);

  Terminate(p.HeaderFontName, 31);
  Keep<SHORT>(p.HeaderFontSize, 5, 24, 9);
  Keep<SHORT>(p.HeaderBold, 0, 1, 1);
  Keep<SHORT>(p.HeaderItalic, 0, 1, 0);
  Keep<DWORD>(p.HeaderColor, 0, 0xFFFFFF, 0);
  Keep<SHORT>(p.HeaderColorIndex, 0, 6, 0);
  for (PrintItem& item : p.PrintItems) {
    Keep<SHORT>(item.Enabled, 0, 1, 0);
    Keep<SHORT>(item.Kind, 0, 5, 0);
  }
  for (CustomPaperRecord& paper : p.CustomPaperSize) RepairCustomPaperRecord(paper);

  p.ColorMode = 1;
  Keep<SHORT>(p.Duplex, 1, 5, 1);
  Keep<SHORT>(p.DuplexIndex, 0, 2, 0);
  p.Signature = kPrivateSignature;
}

}  // namespace korla::ui
