// The driver's settings record: the public DEVMODEW followed by the driver's
// private block. Both driver DLLs, the settings file and the printer data
// store it byte for byte, so every offset below is fixed.
#pragma once

#include <cstddef>

#include "platform/gdi/devmode.h"
#include "platform/kernel/types.h"

inline constexpr DWORD kPrivateSignature = 0x56495250;  // "PRIV"
inline constexpr WORD kDriverVersion = 0x600;
inline constexpr WORD kPrivateDevmodeSize = 4844;
inline constexpr std::size_t kCustomPaperCount = 20;
inline constexpr std::size_t kPrintItemCount = 6;

struct WatermarkData {
  SHORT Index;
  SHORT Type;  // 0 none, 1 text, 2 bitmap
  WCHAR Name[33];
  WCHAR Text[65];
  WCHAR Typeface[32];
  WCHAR FileName[260];
  SHORT Size;  // points
  SHORT Bold;
  SHORT Italic;
  SHORT Transparent;
  SHORT Border;
  SHORT Angle;  // degrees
  SHORT Scale;  // percent
  SHORT Position;  // 5 = centred
  SHORT Repeat;
  SHORT FaceChosen;
  DWORD Color;  // RGB
  SHORT Reserved;
  SHORT PosX;  // percent of the page width
  SHORT PosY;  // percent of the page height
  SHORT Darkness;
};

struct CustomPaperRecord {
  SHORT Width;   // 1/600 inch
  SHORT Length;  // 1/600 inch
  WCHAR Name[26];
  INT Code;  // DMPAPER code of the custom paper
  INT Unit;  // 1 millimetres, 2 inches
  FLOAT ExactWidth;
  FLOAT ExactLength;
};

struct PrintItem {
  SHORT Enabled;
  SHORT Kind;
};

struct PrivateDevmode {
  DWORD Signature;
  SHORT ColorMode;
  SHORT Duplex;
  SHORT DuplexIndex;
  SHORT ReverseOrder;
  BYTE Reserved1[256];
  INT OutputSize;
  INT ScaleFlag;
  INT ScaleRadio;
  SHORT MultipleUp;
  SHORT PageOrder;
  SHORT PageBorder;
  SHORT MixedOrient;
  BYTE Reserved2[2];
  SHORT PosterPrint;
  SHORT PosterType;
  SHORT CropMarks;
  SHORT SourceTray;
  SHORT Rotate;
  SHORT FeedOrient;
  SHORT ManualDuplex;
  SHORT Mismatch;
  SHORT BookletPrint;
  SHORT BookletBinding;
  SHORT BookletSubsets;
  SHORT BookletSheets;
  SHORT BookletGutter;
  SHORT BookletAutoFit;
  SHORT BoookletMargins;
  SHORT ImageShift;
  SHORT MarginsAutoFit;
  SHORT Side;
  SHORT Side2;
  SHORT PrintPosition;
  SHORT AdjustPrintPosition;
  SHORT LeftRight;
  SHORT UpDown;
  WCHAR FavoriteName[256];
  SHORT FavoriteIndex;
  SHORT ImageAdjustMode;
  SHORT ImageType[2];
  SHORT ApplyElements;
  SHORT DocumentElement;
  SHORT Brightness[4];
  SHORT Constrast[4];
  SHORT Saturation[4];
  SHORT AdjustBalance;
  SHORT TargetColor;
  SHORT Highlights[4];
  SHORT Midtones[4];
  SHORT Shadows[4];
  SHORT Profile;
  SHORT ColorTemperature;
  SHORT GammaCorrection;
  SHORT ImageInputIndex;
  WCHAR Monitor[256];
  WCHAR InputImage[256];
  SHORT ScreenType;
  SHORT TonerSavingMode;
  SHORT Rotate180;
  SHORT Mirror;
  SHORT Thickness;
  SHORT Negative;
  SHORT Zoom;
  SHORT FirstPageOnly;
  WatermarkData Watermark;
  BYTE Reserved3[4];
  SHORT OverlayFlag;
  WCHAR OverlayFileName[260];
  WCHAR HeaderFontName[32];
  SHORT HeaderFontSize;
  SHORT HeaderBold;
  SHORT HeaderItalic;
  DWORD HeaderColor;
  SHORT HeaderColorIndex;
  PrintItem PrintItems[kPrintItemCount];
  BYTE Reserved4[2];
  CustomPaperRecord CustomPaperSize[kCustomPaperCount];
};

struct DriverDevmode {
  DEVMODEW Public;
  PrivateDevmode Private;
};

static_assert(sizeof(WatermarkData) == 816);
static_assert(offsetof(WatermarkData, Type) == 2 && offsetof(WatermarkData, Name) == 4);
static_assert(offsetof(WatermarkData, Text) == 70 && offsetof(WatermarkData, Typeface) == 200);
static_assert(offsetof(WatermarkData, FileName) == 264 && offsetof(WatermarkData, Size) == 784);
static_assert(offsetof(WatermarkData, Bold) == 786 && offsetof(WatermarkData, Italic) == 788);
static_assert(offsetof(WatermarkData, Transparent) == 790 && offsetof(WatermarkData, Border) == 792);
static_assert(offsetof(WatermarkData, Angle) == 794 && offsetof(WatermarkData, Scale) == 796);
static_assert(offsetof(WatermarkData, Position) == 798 && offsetof(WatermarkData, Repeat) == 800);
static_assert(offsetof(WatermarkData, FaceChosen) == 802 && offsetof(WatermarkData, Color) == 804);
static_assert(offsetof(WatermarkData, Reserved) == 808 && offsetof(WatermarkData, PosX) == 810);
static_assert(offsetof(WatermarkData, PosY) == 812 && offsetof(WatermarkData, Darkness) == 814);

static_assert(sizeof(CustomPaperRecord) == 72);
static_assert(offsetof(CustomPaperRecord, Length) == 2 && offsetof(CustomPaperRecord, Name) == 4);
static_assert(offsetof(CustomPaperRecord, Code) == 56 && offsetof(CustomPaperRecord, Unit) == 60);
static_assert(offsetof(CustomPaperRecord, ExactWidth) == 64 && offsetof(CustomPaperRecord, ExactLength) == 68);

static_assert(sizeof(PrivateDevmode) == kPrivateDevmodeSize);
static_assert(offsetof(PrivateDevmode, ColorMode) == 4 && offsetof(PrivateDevmode, Duplex) == 6);
static_assert(offsetof(PrivateDevmode, DuplexIndex) == 8 && offsetof(PrivateDevmode, ReverseOrder) == 10);
static_assert(offsetof(PrivateDevmode, Reserved1) == 12 && offsetof(PrivateDevmode, OutputSize) == 268);
static_assert(offsetof(PrivateDevmode, ScaleFlag) == 272 && offsetof(PrivateDevmode, ScaleRadio) == 276);
static_assert(offsetof(PrivateDevmode, MultipleUp) == 280 && offsetof(PrivateDevmode, PageOrder) == 282);
static_assert(offsetof(PrivateDevmode, PageBorder) == 284 && offsetof(PrivateDevmode, MixedOrient) == 286);
static_assert(offsetof(PrivateDevmode, Reserved2) == 288 && offsetof(PrivateDevmode, PosterPrint) == 290);
static_assert(offsetof(PrivateDevmode, PosterType) == 292 && offsetof(PrivateDevmode, CropMarks) == 294);
static_assert(offsetof(PrivateDevmode, SourceTray) == 296 && offsetof(PrivateDevmode, Rotate) == 298);
static_assert(offsetof(PrivateDevmode, FeedOrient) == 300 && offsetof(PrivateDevmode, ManualDuplex) == 302);
static_assert(offsetof(PrivateDevmode, Mismatch) == 304 && offsetof(PrivateDevmode, BookletPrint) == 306);
static_assert(offsetof(PrivateDevmode, BookletBinding) == 308 && offsetof(PrivateDevmode, BookletSubsets) == 310);
static_assert(offsetof(PrivateDevmode, BookletSheets) == 312 && offsetof(PrivateDevmode, BookletGutter) == 314);
static_assert(offsetof(PrivateDevmode, BookletAutoFit) == 316 && offsetof(PrivateDevmode, BoookletMargins) == 318);
static_assert(offsetof(PrivateDevmode, ImageShift) == 320 && offsetof(PrivateDevmode, MarginsAutoFit) == 322);
static_assert(offsetof(PrivateDevmode, Side) == 324 && offsetof(PrivateDevmode, Side2) == 326);
static_assert(offsetof(PrivateDevmode, PrintPosition) == 328 && offsetof(PrivateDevmode, AdjustPrintPosition) == 330);
static_assert(offsetof(PrivateDevmode, LeftRight) == 332 && offsetof(PrivateDevmode, UpDown) == 334);
static_assert(offsetof(PrivateDevmode, FavoriteName) == 336 && offsetof(PrivateDevmode, FavoriteIndex) == 848);
static_assert(offsetof(PrivateDevmode, ImageAdjustMode) == 850 && offsetof(PrivateDevmode, ImageType) == 852);
static_assert(offsetof(PrivateDevmode, ApplyElements) == 856 && offsetof(PrivateDevmode, DocumentElement) == 858);
static_assert(offsetof(PrivateDevmode, Brightness) == 860 && offsetof(PrivateDevmode, Constrast) == 868);
static_assert(offsetof(PrivateDevmode, Saturation) == 876 && offsetof(PrivateDevmode, AdjustBalance) == 884);
static_assert(offsetof(PrivateDevmode, TargetColor) == 886 && offsetof(PrivateDevmode, Highlights) == 888);
static_assert(offsetof(PrivateDevmode, Midtones) == 896 && offsetof(PrivateDevmode, Shadows) == 904);
static_assert(offsetof(PrivateDevmode, Profile) == 912 && offsetof(PrivateDevmode, ColorTemperature) == 914);
static_assert(offsetof(PrivateDevmode, GammaCorrection) == 916 && offsetof(PrivateDevmode, ImageInputIndex) == 918);
static_assert(offsetof(PrivateDevmode, Monitor) == 920 && offsetof(PrivateDevmode, InputImage) == 1432);
static_assert(offsetof(PrivateDevmode, ScreenType) == 1944 && offsetof(PrivateDevmode, TonerSavingMode) == 1946);
static_assert(offsetof(PrivateDevmode, Rotate180) == 1948 && offsetof(PrivateDevmode, Mirror) == 1950);
static_assert(offsetof(PrivateDevmode, Thickness) == 1952 && offsetof(PrivateDevmode, Negative) == 1954);
static_assert(offsetof(PrivateDevmode, Zoom) == 1956 && offsetof(PrivateDevmode, FirstPageOnly) == 1958);
static_assert(offsetof(PrivateDevmode, Watermark) == 1960 && offsetof(PrivateDevmode, Reserved3) == 2776);
static_assert(offsetof(PrivateDevmode, OverlayFlag) == 2780 && offsetof(PrivateDevmode, OverlayFileName) == 2782);
static_assert(offsetof(PrivateDevmode, HeaderFontName) == 3302 && offsetof(PrivateDevmode, HeaderFontSize) == 3366);
static_assert(offsetof(PrivateDevmode, HeaderBold) == 3368 && offsetof(PrivateDevmode, HeaderItalic) == 3370);
static_assert(offsetof(PrivateDevmode, HeaderColor) == 3372 && offsetof(PrivateDevmode, HeaderColorIndex) == 3376);
static_assert(offsetof(PrivateDevmode, PrintItems) == 3378 && offsetof(PrivateDevmode, Reserved4) == 3402);
static_assert(offsetof(PrivateDevmode, CustomPaperSize) == 3404);

static_assert(sizeof(DriverDevmode) == 5064 && offsetof(DriverDevmode, Private) == 220);
