#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/kernel/module.h"
#include "platform/kernel/resource_image.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icons.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

using namespace korla::resources::testing;

namespace {

class LanguageModules : public korla::testing::MachineTest {
 protected:
  static HMODULE Load(const char* name) {
    HMODULE module = LoadBuiltModule(name);
    EXPECT_NE(module, nullptr) << name;
    return module;
  }

  static std::u16string String(HMODULE module, UINT id) {
    WCHAR buffer[512];
    const int length = LoadStringW(module, id, buffer, 512);
    return std::u16string(buffer, length);
  }
};

TEST_F(LanguageModules, GiveTheSettingsRecordItsTexts) {
  HMODULE english = Load("KVT30enus.dll");
  HMODULE chinese = Load("KVT30zhcn.dll");
  EXPECT_EQ(String(english, 146), u"[No Watermark]");
  EXPECT_EQ(String(english, 202), u"Default Settings");
  EXPECT_EQ(String(chinese, 146), u"[无水印]");
  EXPECT_EQ(String(chinese, 202), u"默认设置");
}

TEST_F(LanguageModules, HoldEveryStringTheDriverAsksForWithinItsField) {
  // Id and the longest text the field that receives it keeps.
  std::vector<std::pair<UINT, std::size_t>> ids = {
      {146, 31}, {202, 32}, {207, 255}, {106, 257}, {216, 257}, {126, 257}, {224, 257}, {274, 257}, {4017, 23}, {4018, 23}};
  for (UINT paper : {108, 116, 110, 118, 123, 120, 121, 122, 119, 4063, 4064, 4065, 4067, 4068, 340, 4069, 111, 109,
                     4070, 411, 4072, 4073, 4074, 6001, 6002, 6003, 6004, 6005})
    ids.emplace_back(paper, 63);
  for (const char* name : {"KVT30enus.dll", "KVT30zhcn.dll"}) {
    HMODULE module = Load(name);
    for (const auto& [id, longest] : ids) {
      const std::u16string text = String(module, id);
      EXPECT_FALSE(text.empty()) << name << " " << id;
      EXPECT_LE(text.size(), longest) << name << " " << id;
    }
  }
}

// The pages' own bitmaps: the emblem of the main page and the overlay mark of
// the pages-per-sheet list, whose last four columns show before the text.
TEST_F(LanguageModules, HoldTheEmblemAndTheOverlayMark) {
  for (const char* name : {"KVT30enus.dll", "KVT30zhcn.dll"}) {
    HMODULE module = Load(name);
    for (const auto& [id, width, height] : {std::tuple{115, 88, 48}, std::tuple{118, 20, 16}}) {
      HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
      ASSERT_NE(bitmap, nullptr) << name << " " << id;
      BITMAP info{};
      ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
      EXPECT_EQ(info.bmWidth, width) << name << " " << id;
      EXPECT_EQ(info.bmHeight, height) << name << " " << id;
      DeleteObject(bitmap);
    }
  }
}

// The picture module holds the warning icon, the main page's pictures and a
// preview of every layout, drawn at build time.
TEST_F(LanguageModules, ThePictureModuleHoldsTheDriversPictures) {
  HMODULE pictures = Load("KVT30ResBmp.dll");
  ASSERT_NE(pictures, nullptr);
  // The icon beside a control that another setting disables warns: a yellow
  // triangle with black in it, not a picture that looks missing.
  HICON warning = static_cast<HICON>(LoadImageW(pictures, MAKEINTRESOURCEW(1077), IMAGE_ICON, 18, 18, LR_DEFAULTCOLOR));
  ASSERT_NE(warning, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 18, 18, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, 18, 18};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, warning, 18, 18, 0, nullptr, DI_NORMAL);
  int yellow = 0, black = 0, white = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      yellow += GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 80;
      black += c == RGB(0, 0, 0);
      white += c == RGB(255, 255, 255);
    }
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  EXPECT_GT(yellow, 40);
  EXPECT_GT(black, 20);
  EXPECT_GT(white, 60) << "the corners are transparent";
  for (WORD id : {631, 902, 905, 425, 426, 5008, 5021, 888, 886, 847, 818, 144, 169, 771, 1048}) {
    HBITMAP bitmap = LoadBitmapW(pictures, MAKEINTRESOURCEW(id));
    EXPECT_NE(bitmap, nullptr) << id;
    if (bitmap) DeleteObject(bitmap);
  }
}

}  // namespace
