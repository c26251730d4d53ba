#include <gtest/gtest.h>

#include "platform/kernel/strings.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/module_state.h"
#include "platform/resources/test_modules.h"

namespace {

class GdiClasses : public korla::testing::MachineTest {};

TEST_F(GdiClasses, DrawIntoAMemoryDeviceContext) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateBitmap(20, 10, 1, 32, nullptr));
  CBitmap* original = dc.SelectObject(&canvas);
  ASSERT_NE(original, nullptr);
  EXPECT_NE(original->GetSafeHandle(), canvas.GetSafeHandle());

  dc.FillSolidRect(CRect(0, 0, 20, 10), RGB(255, 0, 0));
  CBrush blue(RGB(0, 0, 255));
  dc.FillRect(CRect(10, 0, 20, 10), &blue);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 2), RGB(0, 0, 255));

  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* previousPen = dc.SelectObject(&white);
  dc.MoveTo(0, 5);
  dc.LineTo(20, 5);
  EXPECT_EQ(GetPixel(dc, 12, 5), RGB(255, 255, 255));
  // The wrapper of the previous pen is the same object each time it is asked for.
  EXPECT_EQ(dc.SelectObject(previousPen), CPen::FromHandle(white));
  EXPECT_EQ(dc.SelectObject(original), CBitmap::FromHandle(canvas));
}

TEST_F(GdiClasses, OwnTheirHandlesUnlessDetached) {
  HGDIOBJ deleted, kept;
  {
    CBrush first(RGB(1, 2, 3)), second(RGB(4, 5, 6));
    deleted = first.GetSafeHandle();
    kept = second.Detach();
  }
  EXPECT_EQ(GetObjectType(deleted), 0u);
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BRUSH));
  {
    // A temporary wrapper never deletes what it wraps.
    CBrush::FromHandle(static_cast<HBRUSH>(kept));
  }
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_TRUE(DeleteObject(kept));
}

TEST_F(GdiClasses, BitmapsLoadFromTheResourceHandleAndFontsMeasureText) {
  HMODULE sample = korla::resources::testing::LoadBuiltModule("ResSample.dll");
  ASSERT_NE(sample, nullptr);
  HINSTANCE saved = AfxGetResourceHandle();
  AfxSetResourceHandle(sample);
  CBitmap picture;
  EXPECT_TRUE(picture.LoadBitmap(300));
  EXPECT_FALSE(CBitmap().LoadBitmap(301));
  AfxSetResourceHandle(saved);
  BITMAP info{};
  ASSERT_TRUE(picture.GetBitmap(&info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  LOGFONTW look{};
  look.lfHeight = -12;
  wcscpy_s(look.lfFaceName, 32, u"Arial");
  CFont small, large;
  ASSERT_TRUE(small.CreateFontIndirect(&look));
  look.lfHeight = -24;
  ASSERT_TRUE(large.CreateFontIndirect(&look));
  LOGFONTW back{};
  ASSERT_TRUE(large.GetLogFont(&back));
  EXPECT_EQ(back.lfHeight, -24);
  dc.SelectObject(&small);
  const CSize smallExtent = dc.GetTextExtent(u"Hello");
  CFont* previous = dc.SelectObject(&large);
  EXPECT_EQ(previous->GetSafeHandle(), small.GetSafeHandle());
  const CSize largeExtent = dc.GetTextExtent(u"Hello");
  EXPECT_GT(smallExtent.cx, 0);
  EXPECT_GT(largeExtent.cx, smallExtent.cx);
  dc.SelectStockObject(SYSTEM_FONT);
}

}  // namespace
