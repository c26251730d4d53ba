/*
 * Tests that picture and icon controls, window icons and message boxes show the pictures they were
 * given, reading them back through the automation and through window pictures. Each test runs on a
 * MachineTest machine whose root folder receives the pictures taken, compared pixel by pixel with
 * the expected ones in the test data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/gdi/icon.h"
#include "platform/gdi/icons.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/user/paint.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

using testing::LooksAsExpected;
using testing::Picture;
using testing::ReadPicture;

// TRUE only for WM_INITDIALOG, so the dialog manager sets the first focus; every other message
// gets the default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A client rectangle always starts at 0,0, so its right and bottom are its width and height.
SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

class PictureControls : public korla::testing::MachineTest {};

TEST_F(PictureControls, StaticsAndButtonsShowTheirPictures) {
  // Template 200 of the test's own resources holds controls 2001 to 2008, read by those ids below.
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(200), nullptr, PlainProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND templateIcon = GetDlgItem(dialog, 2001), centredIcon = GetDlgItem(dialog, 2002), templateBitmap = GetDlgItem(dialog, 2003);
  HWND centred = GetDlgItem(dialog, 2004), fitted = GetDlgItem(dialog, 2005);

  // Pictures the template names are loaded at creation, and the controls take their sizes.
  HICON flag = LoadIconW(nullptr, MAKEINTRESOURCEW(10));
  // The template's icon is the shared one, the same handle LoadIconW gives for it, and its control
  // takes the system icon size.
  EXPECT_EQ(SendMessageW(templateIcon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(flag)) << "the shared icon";
  EXPECT_EQ(ClientSize(templateIcon).cx, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(ClientSize(templateIcon).cy, GetSystemMetrics(SM_CYICON));
  EXPECT_NE(SendMessageW(templateBitmap, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // The bitmap control takes the bitmap's own size, 20 by 12.
  EXPECT_EQ(ClientSize(templateBitmap).cx, 20);
  EXPECT_EQ(ClientSize(templateBitmap).cy, 12);

  // Set later: the old picture comes back; centred or fitted controls keep their size.
  const SIZE before = ClientSize(centredIcon);
  HICON small = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(10), IMAGE_ICON, 18, 18, LR_DEFAULTCOLOR));
  // STM_SETICON answers with the icon held before, none here; a centred control keeps its width
  // even though the 18-pixel icon is smaller.
  EXPECT_EQ(SendMessageW(centredIcon, STM_SETICON, reinterpret_cast<WPARAM>(small), 0), 0);
  EXPECT_EQ(ClientSize(centredIcon).cx, before.cx);
  // Two loads of one resource give two handles, so each answer below shows which of them the
  // control held.
  HBITMAP first = LoadBitmapW(nullptr, MAKEINTRESOURCEW(20)), second = LoadBitmapW(nullptr, MAKEINTRESOURCEW(20));
  EXPECT_EQ(SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)), reinterpret_cast<LRESULT>(first));
  // An icon offered to a bitmap control is refused: the answer is 0, and the bitmap set before
  // stays while the icon slot stays empty.
  EXPECT_EQ(SendMessageW(centred, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(small)), 0) << "an icon in a bitmap control";
  EXPECT_EQ(SendMessageW(centred, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageW(centred, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  const SIZE fittedSize = ClientSize(fitted);
  SendMessageW(fitted, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(ClientSize(fitted).cx, fittedSize.cx);

  HBITMAP face = LoadBitmapW(nullptr, MAKEINTRESOURCEW(20));
  // Buttons 2006 and 2007 share one bitmap handle; 2008 shows the shared icon.
  SendDlgItemMessageW(dialog, 2006, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(face));
  SendDlgItemMessageW(dialog, 2007, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(face));
  SendDlgItemMessageW(dialog, 2008, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(flag));
  EXPECT_EQ(SendDlgItemMessageW(dialog, 2006, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(face));

  // The automation tells which picture each shows.
  EXPECT_EQ(automation::ReadControl(dialog, 2004)->picture, second);
  EXPECT_EQ(automation::ReadControl(dialog, 2001)->picture, flag);
  EXPECT_EQ(automation::ReadControl(dialog, 2008)->picture, flag);
  EXPECT_EQ(automation::ReadControl(dialog, 2007)->picture, face);

  ShowWindow(dialog, SW_SHOWNORMAL);
  // The picture must match pictures.png in the test data, which KORLA_UPDATE_PICTURES replaces
  // with it.
  EXPECT_TRUE(LooksAsExpected(dialog, machine_.root(), "pictures.png"));

  DestroyWindow(dialog);
  DestroyIcon(small);
  // `flag` is shared, so it is not destroyed.
  for (HBITMAP bitmap : {first, second, face}) DeleteObject(bitmap);
}

// Only paints itself while minimised; every other message and state goes to DefWindowProcW.
LRESULT CALLBACK MinimisedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && IsIconic(window)) {
    // A program's usual painting when minimised: its icon in the middle.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window, &client);
    HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    // The icon is centred with the odd pixel to the right: for a 100 by 80 client and a 32-pixel
    // icon, (100 - 32 + 1) / 2 = 34 and (80 - 32 + 1) / 2 = 24.
    DrawIcon(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2, (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(PictureControls, WindowsKeepTheirIconsAndPaintThemWhenMinimised) {
  HICON classIcon = LoadIconW(nullptr, IDI_APPLICATION), big = LoadIconW(nullptr, IDI_WARNING);
  HICON small = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 16, 16, LR_SHARED));
  WNDCLASSEXW windowClass{sizeof windowClass, 0, MinimisedProc, 0, 0, nullptr, classIcon, nullptr,
                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, u"Minimised", nullptr};
  ASSERT_TRUE(RegisterClassExW(&windowClass));
  // A popup without border or caption, so its client area is the whole 100 by 80 rectangle the
  // expected offsets assume.
  HWND window = CreateWindowExW(0, u"Minimised", u"Monitor", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  // With no icon set, the big slot is empty and ICON_SMALL2 falls back to the class's icon.
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(classIcon)) << "the class's icon stands in";
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  // Setting only the big icon leaves ICON_SMALL empty, while ICON_SMALL2 now falls back to the big
  // one.
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  // Each WM_SETICON answers with the icon held before: first `big`, then `classIcon` when `big`
  // comes back.
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(classIcon)), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), reinterpret_cast<LRESULT>(classIcon));
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(small));
  // The drag icon stays the class's icon even after the window's own icons are set.
  EXPECT_EQ(SendMessageW(window, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(classIcon));

  ShowWindow(window, SW_MINIMIZE);
  auto path = machine_.root() / "minimised.png";
  ASSERT_TRUE(automation::SavePicture(window, path));
  Picture picture = ReadPicture(path);
  ASSERT_EQ(picture.width, 100);
  // The warning icon's pixels, drawn alone at the system size.
  auto pixels = gdi::PixelsOfIcon(big);
  ASSERT_TRUE(pixels);
  int matched = 0, opaque = 0;
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 32; ++x) {
      DWORD argb = pixels->argb[static_cast<std::size_t>(y * 32 + x)];
      // Fully transparent pixels are skipped; the others are compared on colour alone, the alpha
      // byte dropped.
      if (!argb) continue;
      ++opaque;
      matched += picture.At(34 + x, 24 + y) == RGB(argb >> 16, (argb >> 8) & 0xFF, argb & 0xFF);
    }
  // At least 100 compared pixels, so the match cannot pass on an almost empty icon.
  EXPECT_GT(opaque, 100);
  EXPECT_EQ(matched, opaque) << "the icon is centred: 34 = (100 - 32) / 2, 24 = (80 - 32) / 2";
  // The corner shows the class brush, COLOR_WINDOW, laid down by the icon background erase.
  EXPECT_EQ(picture.At(0, 0), GetSysColor(COLOR_WINDOW));
  DestroyWindow(window);
}

TEST_F(PictureControls, AMessageBoxShowsTheIconOfItsKind) {
  struct Case {
    UINT flags;
    LPCWSTR icon;
  };
  // MB_OK names no icon, so the box must show no icon control at all.
  for (const Case& c : {Case{MB_ICONWARNING, IDI_WARNING}, Case{MB_ICONERROR, IDI_ERROR}, Case{MB_ICONQUESTION, IDI_QUESTION},
                        Case{MB_ICONINFORMATION, IDI_INFORMATION}, Case{MB_OK, nullptr}}) {
    // The person works on another thread because MessageBoxW blocks this one in its modal loop
    // until the box is answered.
    std::thread person([&] {
      HWND box = automation::WaitForWindow(WC_DIALOG, u"Kind");
      ASSERT_NE(box, nullptr);
      HANDLE shown = nullptr;
      for (const automation::Control& control : automation::ReadControls(box))
        if ((control.style & SS_TYPEMASK) == SS_ICON) shown = control.picture;
      EXPECT_EQ(shown, c.icon ? LoadIconW(nullptr, c.icon) : nullptr) << c.flags;
      EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    });
    // The box must end with IDOK, the answer the person thread clicked.
    EXPECT_EQ(MessageBoxW(nullptr, u"The toner is low.", u"Kind", c.flags), IDOK);
    person.join();
  }
}

}  // namespace
}  // namespace korla::user
