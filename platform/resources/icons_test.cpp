#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <random>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/icons.h"
#include "platform/kernel/errors.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

using namespace korla::resources::testing;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0),
                   kMagenta = RGB(255, 0, 255), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128);

// An icon drawn at its own size over grey: its size and its pixels.
struct Drawn {
  LONG width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(LONG x, LONG y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Drawn Draw(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP size{};
  GetObjectW(info.hbmColor, sizeof size, &size);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  auto surface = korla::gdi::Surface::Make(size.bmWidth, size.bmHeight, 24, true);
  HDC dc = korla::gdi::CreateSurfaceDC(surface);
  HBRUSH grey = CreateSolidBrush(kGrey);
  RECT all{0, 0, size.bmWidth, size.bmHeight};
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  Drawn drawn{size.bmWidth, size.bmHeight, {}};
  for (LONG y = 0; y < drawn.height; ++y)
    for (LONG x = 0; x < drawn.width; ++x) drawn.pixels.push_back(GetPixel(dc, x, y));
  DeleteDC(dc);
  return drawn;
}

class ResourceIcons : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    icons_ = LoadBuiltModule("ResIcons.dll");
    ASSERT_NE(icons_, nullptr);
  }
  void TearDown() override { FreeLibrary(icons_); }

  // Writes bytes into a file of the machine and gives its Windows path.
  std::u16string PutFile(const std::vector<std::byte>& bytes) {
    std::ofstream out(machine_.Host(u"C:\\icon.ico"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return u"C:\\icon.ico";
  }

  HMODULE icons_ = nullptr;
};

TEST_F(ResourceIcons, LoadImageChoosesTheEntryAndScalesIt) {
  // Each entry of the group has its own colour; a point of the lower left
  // quarter is opaque in all of them.
  struct Case {
    int cx, cy;
    UINT flags;
    LONG width, height;
    COLORREF color;
    const char* what;
  };
  for (const Case& c : {Case{16, 16, 0, 16, 16, kRed, "exact"}, Case{32, 32, 0, 32, 32, kBlue, "exact, the most colours"},
                        Case{48, 48, 0, 48, 48, kYellow, "exact, 24 bits"}, Case{18, 18, 0, 18, 18, kBlue, "the next larger, shrunk"},
                        Case{40, 40, 0, 40, 40, kYellow, "the next larger, shrunk"},
                        Case{100, 100, 0, 100, 100, kMagenta, "none larger: the largest (PNG), grown"},
                        Case{0, 0, 0, 16, 16, kRed, "the first entry's size"},
                        Case{0, 0, LR_DEFAULTSIZE, 32, 32, kBlue, "the system size"},
                        Case{24, 0, 0, 24, 16, kBlue, "a width alone: the first entry's height"}}) {
    HICON icon = static_cast<HICON>(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, c.cx, c.cy, c.flags));
    ASSERT_NE(icon, nullptr) << c.what;
    Drawn drawn = Draw(icon);
    EXPECT_EQ(drawn.width, c.width) << c.what;
    EXPECT_EQ(drawn.height, c.height) << c.what;
    if (!drawn.pixels.empty()) {
      EXPECT_EQ(drawn.At(c.width / 4, c.height * 3 / 4), c.color) << c.what;
    }
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

TEST_F(ResourceIcons, MasksAlphaAndInversionShow) {
  HICON icon = static_cast<HICON>(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  Drawn blue = Draw(icon);
  ASSERT_EQ(blue.width, 32);
  EXPECT_EQ(blue.At(3, 3), kGrey) << "the transparent corner";
  EXPECT_EQ(blue.At(20, 4), kBlue);
  EXPECT_EQ(blue.At(24, 24), RGB(64, 64, 192)) << "half opaque blue over grey";
  DestroyIcon(icon);

  icon = static_cast<HICON>(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
  Drawn red = Draw(icon);
  EXPECT_EQ(red.At(0, 0), kGrey) << "the 4-bit entry's border is masked";
  EXPECT_EQ(red.At(15, 8), kGrey);
  EXPECT_EQ(red.At(1, 1), kRed);
  DestroyIcon(icon);

  icon = static_cast<HICON>(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 64, 64, 0));
  Drawn png = Draw(icon);
  EXPECT_EQ(png.At(10, 10), kMagenta);
  EXPECT_EQ(png.At(50, 10), kGrey) << "the PNG's transparent half";
  DestroyIcon(icon);

  icon = LoadIconW(icons_, u"mono");
  Drawn mono = Draw(icon);
  EXPECT_EQ(mono.At(4, 4), RGB(127, 127, 127)) << "white over the AND mask inverts";
  EXPECT_EQ(mono.At(4, 20), kGrey) << "black over the AND mask leaves the background";
  EXPECT_EQ(mono.At(20, 4), kWhite);
  EXPECT_EQ(mono.At(20, 20), kBlack);
}

TEST_F(ResourceIcons, SharedIconsAreOneAndSurviveDestroyIcon) {
  HICON first = LoadIconW(icons_, MAKEINTRESOURCEW(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LoadIconW(icons_, u"#1"), first);
  EXPECT_EQ(LoadIconW(icons_, u"éclair"), LoadIconW(icons_, u"ÉCLAIR")) << "names compare without case beyond ASCII too";
  EXPECT_EQ(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED), first);
  EXPECT_NE(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_SHARED), first) << "another size";
  EXPECT_TRUE(DestroyIcon(first));
  EXPECT_EQ(Draw(first).width, 32) << "a shared icon outlives DestroyIcon";

  HICON own = static_cast<HICON>(LoadImageW(icons_, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  EXPECT_NE(own, first);
  EXPECT_TRUE(DestroyIcon(own));
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(own));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));

  // The system's icons: shared through LoadIconW, distinct from each other.
  HICON warning = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), warning);
  Drawn shown = Draw(warning);
  EXPECT_EQ(shown.width, 32);
  EXPECT_EQ(shown.At(0, 0), kGrey) << "the corners let the background through";
  EXPECT_NE(shown.At(16, 22), kGrey);
  for (LPCWSTR other : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_INFORMATION, IDI_SHIELD})
    EXPECT_NE(Draw(LoadIconW(nullptr, other)).pixels, shown.pixels);
  HICON small = static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 16, 16, 0));
  EXPECT_EQ(Draw(small).width, 16);
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_FALSE(DestroyIcon(small)) << "not shared: destroyed";
}

TEST_F(ResourceIcons, WhatIsNoIconIsRefused) {
  struct Case {
    const char* what;
    HINSTANCE instance;
    LPCWSTR name;
    UINT flags;
    DWORD error;
  };
  for (const Case& c : {Case{"missing", icons_, MAKEINTRESOURCEW(2), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"missing file", nullptr, u"C:\\absent.ico", LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
                        Case{"a file by number", nullptr, MAKEINTRESOURCEW(1), LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
                        Case{"an unknown flag", icons_, MAKEINTRESOURCEW(1), 0x80000, ERROR_INVALID_PARAMETER}}) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(c.instance, c.name, IMAGE_ICON, 0, 0, c.flags), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(LoadIconW(icons_, u"absent"), nullptr);
}

TEST_F(ResourceIcons, DamagedIconFilesFailCleanly) {
  const std::vector<std::byte> good = ReadFile(TestDataPath("sizes.ico"));
  HICON loaded = static_cast<HICON>(LoadImageW(nullptr, PutFile(good).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(loaded, nullptr) << "the whole file loads";
  EXPECT_EQ(Draw(loaded).At(4, 12), kRed);
  DestroyIcon(loaded);

  auto put32 = [](std::vector<std::byte>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
  constexpr std::size_t kEntry = 6 + 16;  // the second entry: the 32-bit one
  struct Case {
    const char* what;
    std::function<void(std::vector<std::byte>&)> damage;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut in the directory", [](auto& b) { b.resize(20); }},
      {"not an icon", [](auto& b) { b[2] = std::byte{2}; }},
      {"an entry past the end", [&](auto& b) { put32(b, kEntry + 12, static_cast<std::uint32_t>(b.size())); }},
      {"an entry's size past the end", [&](auto& b) { put32(b, kEntry + 8, 0xFFFFFFF0u); }},
      {"its image cut short", [&](auto& b) { put32(b, kEntry + 8, 40 + 32 * 32 * 4 - 1); }},
      {"its header too small", [&](auto& b) {
         std::uint32_t offset;
         std::memcpy(&offset, &b[kEntry + 12], 4);
         put32(b, offset, 8);
       }},
      {"a huge image", [&](auto& b) {
         std::uint32_t offset;
         std::memcpy(&offset, &b[kEntry + 12], 4);
         put32(b, offset + 4, 0x7FFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> bytes = good;
    c.damage(bytes);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, PutFile(bytes).c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << c.what;
  }

  // Whatever random damage does, nothing outside the file is read (the
  // sanitizers watch) and what loads has a size.
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    std::vector<std::byte> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[random() % bytes.size()] = static_cast<std::byte>(random());
    if (random() % 3 == 0) bytes.resize(random() % bytes.size());
    const std::u16string path = PutFile(bytes);
    for (int size : {16, 48}) {
      HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
      if (!icon) continue;
      EXPECT_EQ(Draw(icon).width, size);
      DestroyIcon(icon);
    }
  }
}

}  // namespace
