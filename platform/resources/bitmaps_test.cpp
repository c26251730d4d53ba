#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/gdi.h"
#include "platform/kernel/errors.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

using namespace korla::resources::testing;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

class ResourceBitmaps : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    sample_ = LoadBuiltModule("ResSample.dll");
    ASSERT_NE(sample_, nullptr);
  }
  void TearDown() override { FreeLibrary(sample_); }

  // The bitmap's size and bits per pixel, and its four corner pixels
  // (top left, top right, bottom left, bottom right).
  struct Seen {
    LONG width, height;
    WORD bitsPerPixel;
    COLORREF corners[4];
  };
  static Seen Look(HANDLE image) {
    auto bitmap = static_cast<HBITMAP>(image);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const LONG r = info.bmWidth - 1, b = info.bmHeight - 1;
    Seen seen{info.bmWidth, info.bmHeight, info.bmBitsPixel,
              {GetPixel(dc, 0, 0), GetPixel(dc, r, 0), GetPixel(dc, 0, b), GetPixel(dc, r, b)}};
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return seen;
  }

  HMODULE sample_ = nullptr;
};

TEST_F(ResourceBitmaps, LoadBitmapGivesTheModulesPicture) {
  const Seen seen = Look(LoadBitmapW(sample_, MAKEINTRESOURCEW(300)));
  EXPECT_EQ(seen.width, 2);
  EXPECT_EQ(seen.height, 2);
  EXPECT_EQ(seen.bitsPerPixel, 32);  // screen-compatible
  EXPECT_EQ(seen.corners[0], kRed);
  EXPECT_EQ(seen.corners[1], kGreen);
  EXPECT_EQ(seen.corners[2], kBlue);
  EXPECT_EQ(seen.corners[3], kWhite);

  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(sample_, MAKEINTRESOURCEW(301)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceBitmaps, LoadImageReadsFilesAndStretches) {
  const std::filesystem::path file = machine_.Host(u"C:\\Pictures\\picture.bmp");
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::copy_file(TestDataPath("picture.bmp"), file);

  Seen seen = Look(LoadImageW(nullptr, u"C:\\Pictures\\PICTURE.BMP", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  EXPECT_EQ(seen.width, 2);
  EXPECT_EQ(seen.bitsPerPixel, 24);  // the file's own format
  EXPECT_EQ(seen.corners[0], kRed);
  EXPECT_EQ(seen.corners[3], kWhite);

  seen = Look(LoadImageW(sample_, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 4, 6, LR_DEFAULTCOLOR));
  EXPECT_EQ(seen.width, 4);
  EXPECT_EQ(seen.height, 6);
  EXPECT_EQ(seen.corners[0], kRed);
  EXPECT_EQ(seen.corners[1], kGreen);
  EXPECT_EQ(seen.corners[2], kBlue);
  EXPECT_EQ(seen.corners[3], kWhite);
}

TEST_F(ResourceBitmaps, LoadImageRefusesWhatIsNoBitmap) {
  const std::filesystem::path gif = machine_.Host(u"C:\\spinner.gif");
  std::filesystem::copy_file(TestDataPath("spinner.gif"), gif);
  struct Case {
    const char* what;
    HINSTANCE instance;
    LPCWSTR name;
    UINT type;
    UINT flags;
    DWORD error;
  };
  for (const Case& c : {Case{"missing file", nullptr, u"C:\\absent.bmp", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_FILE_NOT_FOUND},
                        Case{"not a BMP file", nullptr, u"C:\\spinner.gif", IMAGE_BITMAP, LR_LOADFROMFILE, ERROR_BAD_FORMAT},
                        Case{"a GIF resource", sample_, u"SPINNER", IMAGE_BITMAP, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"an enhanced metafile", sample_, MAKEINTRESOURCEW(64082), 3, 0, ERROR_NOT_SUPPORTED}}) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(c.instance, c.name, c.type, 0, 0, c.flags), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

}  // namespace
