// The watermark page of the document sheet: its list of entries, new, edit
// and delete, the bitmap editor, Apply and the pictures it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

#include "platform/user/common_dialogs/dialog_ids.h"
#include "platform/user/picture_test_support.h"
#include "ui/dll/watermark_page_fixture.h"

namespace korla::ui::testing {
namespace {

// A bitmap of the picture DLL in its control: the shade of the frame around
// its whole area, its size, and whether it is centred or at the top left.
struct PlacedPicture {
  int control;
  COLORREF frame;
  LONG width, height;
  bool centred;
};

// Keeps a picture of `window` and finds each bitmap where its control puts it.
void ExpectPicturesPlaced(HWND window, const std::string& name, std::span<const PlacedPicture> pictures) {
  const auto path = std::filesystem::path(UI_PICTURES_DIR) / name;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(automation::SavePicture(window, path));
  const auto shown = korla::user::testing::ReadPicture(path);
  ASSERT_FALSE(shown.pixels.empty());
  // The picture starts at the window's frame; control rectangles at its client area.
  RECT frame{};
  POINT client{};
  ASSERT_TRUE(GetWindowRect(window, &frame) && ClientToScreen(window, &client));
  for (const PlacedPicture& p : pictures) {
    SCOPED_TRACE(p.control);
    constexpr LONG kMost = std::numeric_limits<LONG>::max(), kLeast = std::numeric_limits<LONG>::min();
    RECT found{kMost, kMost, kLeast, kLeast};
    for (LONG y = 0; y < shown.height; ++y)
      for (LONG x = 0; x < shown.width; ++x)
        if (shown.At(x, y) == p.frame)
          found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1), std::max(found.bottom, y + 1)};
    const RECT control = automation::ReadControl(window, p.control)->rect;
    const LONG dx = client.x - frame.left, dy = client.y - frame.top;
    RECT expected{control.left + dx, control.top + dy, 0, 0};
    if (p.centred) {
      expected.left += (control.right - control.left - p.width) / 2;
      expected.top += (control.bottom - control.top - p.height) / 2;
    }
    expected.right = expected.left + p.width;
    expected.bottom = expected.top + p.height;
    auto corners = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(corners(found), corners(expected));
  }
}

// The page shows a text and a bitmap watermark beside the printer (901,
// whose light is blue), centred; the editors show theirs at the top left.
TEST_F(WatermarkPageTest, ThePageAndItsEditorsShowTheirPictures) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    const PlacedPicture page[] = {{1417, RGB(0x40, 0x4A, 0x58), 30, 40, true}, {1419, RGB(0x40, 0x4A, 0x59), 30, 40, true}};
    ExpectPicturesPlaced(sheet, "watermark_page_pictures_enus.png", page);
    const auto shown = korla::user::testing::ReadPicture(std::filesystem::path(UI_PICTURES_DIR) / "watermark_page_pictures_enus.png");
    EXPECT_NE(std::count(shown.pixels.begin(), shown.pixels.end(), RGB(0x30, 0x60, 0xC0)), 0) << "printer 901";
    WorkDialog(sheet, 1185, u"New Text Watermark", [](HWND dialog) {
      const PlacedPicture text[] = {{1434, RGB(0x40, 0x4A, 0x5A), 32, 24, false},
                                    {1417, RGB(0x40, 0x4A, 0x5B), 36, 46, false},
                                    {1418, RGB(0x40, 0x4A, 0x5C), 36, 46, false}};
      ExpectPicturesPlaced(dialog, "text_watermark_pictures_enus.png", text);
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    WorkDialog(sheet, 1186, u"New Bitmap Watermark", [](HWND dialog) {
      const PlacedPicture image[] = {{1435, RGB(0x40, 0x4A, 0x5D), 36, 46, false},
                                     {1436, RGB(0x40, 0x4A, 0x5E), 36, 46, false}};
      ExpectPicturesPlaced(dialog, "image_watermark_pictures_enus.png", image);
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

// A language read right to left mirrors the preview: a text placed at the
// page's left shows at its right. The preview keeps its place across the
// page and is centred vertically on the group 1192 instead of where the
// template put it. The English page comes first, since a process keeps a
// right-to-left language once it has chosen one.
TEST_F(WatermarkPageTest, ARightToLeftLanguageMirrorsThePreview) {
  SeedBuiltIns();
  WatermarkData left = StoredEntry(3, 1, u"Left");
  left.Size = 24;
  left.Position = 1;
  Store(left);
  DriverDevmode input = Defaults();
  input.Private.Watermark = left;
  // Where the text's ink lies across the preview's page: 0 its left edge, 1 its right.
  LONG previewLeft[2] = {}, previewMiddle[2] = {}, groupMiddle = 0;
  auto inkAcross = [&](const std::string& name, int run) {
    double across = -1;
    DriverDevmode out{};
    Prompt(input, out, [&](HWND sheet) {
      const RECT placed = automation::ReadControl(sheet, 1193)->rect, group = automation::ReadControl(sheet, 1192)->rect;
      previewLeft[run] = placed.left;
      previewMiddle[run] = (placed.top + placed.bottom) / 2;
      groupMiddle = (group.top + group.bottom) / 2;
      SavePage(sheet, name);
      const auto shown = korla::user::testing::ReadPicture(std::filesystem::path(UI_PICTURES_DIR) / name);
      RECT frame{};
      POINT client{};
      ASSERT_TRUE(GetWindowRect(sheet, &frame) && ClientToScreen(sheet, &client));
      // Inside the page's grey frame everything but the text is white.
      const RECT control = automation::ReadControl(sheet, 1193)->rect;
      const LONG dx = client.x - frame.left + 4, dy = client.y - frame.top + 4;
      const RECT preview{control.left + dx, control.top + dy, control.right + dx - 8, control.bottom + dy - 8};
      double sum = 0, count = 0;
      for (LONG y = preview.top; y < preview.bottom; ++y)
        for (LONG x = preview.left; x < preview.right; ++x)
          if (shown.At(x, y) != RGB(255, 255, 255)) sum += x, ++count;
      ASSERT_GT(count, 0) << "no text in the preview";
      across = (sum / count - preview.left) / (preview.right - preview.left);
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
    return across;
  };
  const double english = inkAcross("watermark_preview_left_enus.png", 0);
  StageRightToLeftLanguage();
  const double rightToLeft = inkAcross("watermark_preview_left_rtl.png", 1);
  EXPECT_GE(english, 0) << "the English sheet showed";
  EXPECT_LT(english, 0.4);
  EXPECT_GT(rightToLeft, 0.6);
  EXPECT_EQ(previewLeft[1], previewLeft[0]);
  EXPECT_NE(previewMiddle[0], groupMiddle);
  EXPECT_LE(std::abs(previewMiddle[1] - groupMiddle), 1);
}

TEST_F(WatermarkPageTest, AnEmptyStoreIsSeededAndBuiltInEntriesCannotBeEdited) {
  DriverDevmode out{};
  const LONG answer = Prompt(Defaults(), out, [](HWND sheet) {
    const auto list = automation::ReadControl(sheet, 1145);
    EXPECT_EQ(list->items, (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark"}));
    EXPECT_EQ(list->selection, 0);
    EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1066)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1195)->enabled);
    EXPECT_TRUE(automation::Click(sheet, 1064));
    EXPECT_TRUE(automation::ReadControl(sheet, 1199)->text.ends_with(u"\\KORLA\\Form\\"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1145, u"Confidential"));
    EXPECT_TRUE(automation::ReadControl(sheet, 1195)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled) << "a built-in entry";
    EXPECT_TRUE(automation::Click(sheet, 1195));
    SavePage(sheet, "watermark_page_enus.png");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(out.Private.Watermark.Index, 1);
  EXPECT_EQ(FieldText(out.Private.Watermark.Text), u"Confidential");
  EXPECT_EQ(out.Private.FirstPageOnly, 1);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Untitled");
}

// The user's own entries: a double click opens the text editor on a text
// entry, Edit the bitmap editor on a bitmap entry, Delete takes the entry
// out of the list and the store.
TEST_F(WatermarkPageTest, OwnEntriesAreEditedByDoubleClickOrEditAndDeleted) {
  WriteFile(u"C:\\pics\\logo.bmp", HalfBlackBmp());
  SeedBuiltIns();
  Store(StoredEntry(3, 1, u"Memo"));
  Store(StoredEntry(4, 2, u"Logo", u"C:\\pics\\logo.bmp"));
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    ASSERT_TRUE(automation::ChooseItem(sheet, 1145, u"Memo"));
    WorkDialogOpenedBy([sheet] { DoubleClickItem(sheet, 1145, u"Memo"); }, u"Edit Text Watermark", [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1218)->text, u"Memo");
      ClearThenType(dialog, 1218, u"Note");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    auto list = automation::ReadControl(sheet, 1145);
    EXPECT_EQ(list->items,
              (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark", u"Note", u"Logo"}));
    EXPECT_EQ(list->selection, 3);

    ASSERT_TRUE(automation::ChooseItem(sheet, 1145, u"Logo"));
    WorkDialog(sheet, 1182, u"Edit Bitmap Watermark", [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1207)->text, u"C:\\pics\\logo.bmp");
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items.size(), 5u) << "Cancel changes nothing";

    EXPECT_TRUE(automation::Click(sheet, 1066));
    list = automation::ReadControl(sheet, 1145);
    EXPECT_EQ(list->items, (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark", u"Note"}));
    EXPECT_EQ(list->selection, 0);
    EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_FALSE(automation::ReadControl(sheet, 1066)->enabled);
    ASSERT_TRUE(automation::ChooseItem(sheet, 1145, u"Note"));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.Watermark.Index, 3);
  EXPECT_EQ(FieldText(out.Private.Watermark.Text), u"Note");
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark", u"Note"}));
}

// Posters print no watermark: choosing one falls back to none with a
// warning, and the text editor's OK stores nothing.
TEST_F(WatermarkPageTest, PosterPrintingFallsBackToNoWatermark) {
  const std::u16string_view refused = u"Watermarks cannot be printed on posters.";
  DriverDevmode input = Defaults();
  input.Private.MultipleUp = 22;
  DriverDevmode out{};
  Prompt(input, out, [&](HWND sheet) {
    EXPECT_EQ(AnswerBoxOf([sheet] { EXPECT_TRUE(automation::ChooseItem(sheet, 1145, u"Confidential")); }, u"Printing", IDOK),
              refused);
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 0);
    EXPECT_FALSE(automation::ReadControl(sheet, 1195)->enabled);
    WorkDialog(sheet, 1185, u"New Text Watermark", [&](HWND dialog) {
      ClearThenType(dialog, 1218, u"Memo");
      ClickAndAnswer(dialog, IDOK, u"Printing", refused);
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items.size(), 3u);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.Watermark.Index, 0);
  EXPECT_EQ(out.Private.MultipleUp, 22);
  EXPECT_EQ(StoredNames().size(), 3u);
}

TEST_F(WatermarkPageTest, SixteenEntriesRefuseNewOnes) {
  for (SHORT i = 3; i < 19; ++i) Store(StoredEntry(i, 1, u"Entry" + std::u16string(1, static_cast<char16_t>(u'a' + i))));
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    ClickAndAnswer(sheet, 1185, u"Warning", u"There are 16 watermarks already. Delete one first.");
    ClickAndAnswer(sheet, 1186, u"Warning", u"There are 16 watermarks already. Delete one first.");
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

// A bitmap entry made in the image dialog with the open-file dialog; Apply
// copies its file into the shared Config folder.
TEST_F(WatermarkPageTest, ANewBitmapWatermarkIsChosenAndCopiedOnApply) {
  WriteFile(u"C:\\pics\\logo.bmp", HalfBlackBmp());
  WriteFile(u"C:\\pics\\notes.bmp", {'n', 'o', 't', 'e', 's'});
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkDialog(sheet, 1186, u"New Bitmap Watermark", [](HWND dialog) {
      EXPECT_FALSE(automation::ReadControl(dialog, 1207)->enabled);
      EXPECT_EQ(automation::ReadControl(dialog, 1173)->text, u"") << "the template's name holds < and >";
      for (const auto& [file, message] :
           {std::pair{u"C:\\pics\\notes.bmp", u"The file is not a bitmap file."}, std::pair{u"C:\\pics\\logo.bmp", u""}}) {
        std::thread browse([dialog] { EXPECT_TRUE(automation::Click(dialog, 1208)); });
        HWND open = automation::WaitForWindow(nullptr, u"Open");
        if (open && automation::Settle(open)) {
          EXPECT_TRUE(automation::SetText(open, cmb13, file));
          EXPECT_TRUE(automation::Click(open, IDOK));
        }
        if (*message) {
          HWND box = automation::WaitForWindow(nullptr, u"Warning");
          if (box) {
            EXPECT_EQ(automation::ReadMessageBox(box)->text, message);
            EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
          }
        }
        browse.join();
        ASSERT_NE(open, nullptr);
      }
      EXPECT_EQ(automation::ReadControl(dialog, 1207)->text, u"C:\\pics\\logo.bmp");
      ClearThenType(dialog, 1173, u"Lo.");
      EXPECT_EQ(automation::ReadControl(dialog, 1173)->text, u"Lo") << "a point brings back the last good name";
      ClearThenType(dialog, 1173, u"Logo");
      SavePage(dialog, "image_watermark_enus.png");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 3);
    SavePage(sheet, "watermark_page_bitmap_enus.png");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.Watermark.Type, 2);
  EXPECT_EQ(FieldText(out.Private.Watermark.FileName), u"C:\\pics\\logo.bmp");
  EXPECT_EQ(ConfigCopies("logo.bmp").size(), 1u);
}

// The image dialog refuses the names of the built-in entries: Yes to
// replacing can never replace one.
TEST_F(WatermarkPageTest, TheImageDialogRefusesBuiltInNames) {
  WriteFile(u"C:\\pics\\logo.bmp", HalfBlackBmp());
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkDialog(sheet, 1186, u"New Bitmap Watermark", [](HWND dialog) {
      ClearThenType(dialog, 1173, u"Watermark");
      ClickAndAnswer(dialog, IDOK, u"Warning", u"Please give the watermark another name.");
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(StoredNames().size(), 3u);
}

// A stored entry whose file is no bitmap: choosing it warns and removes it;
// one whose file is merely absent warns and stays. Apply copies neither.
TEST_F(WatermarkPageTest, ABitmapEntryThatDoesNotLoadIsRemovedOnlyWhenItsFileIsNoBitmap) {
  WriteFile(u"C:\\pics\\fake.bmp", {'B', 'M', 0, 0});
  SeedBuiltIns();
  Store(StoredEntry(3, 2, u"Fake", u"C:\\pics\\fake.bmp"));
  Store(StoredEntry(4, 2, u"Gone", u"C:\\gone\\logo.bmp"));
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    for (const char16_t* name : {u"Fake", u"Gone"})
      EXPECT_EQ(AnswerBoxOf([sheet, name] { EXPECT_TRUE(automation::ChooseItem(sheet, 1145, name)); }, u"Warning", IDOK),
                u"The watermark's bitmap file cannot be read.");
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items,
              (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark", u"Gone"}));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.Watermark.Index, 0);
  EXPECT_TRUE(ConfigCopies("fake.bmp").empty());
}

// A DEVMODE from an application naming a file that is no bitmap: Apply
// copies nothing into the folder all users read.
TEST_F(WatermarkPageTest, ApplyCopiesOnlyBitmapFiles) {
  WriteFile(u"C:\\secret\\notes.bmp", {'s', 'e', 'c', 'r', 'e', 't'});
  const WatermarkData entry = StoredEntry(3, 2, u"Notes", u"C:\\secret\\notes.bmp");
  SeedBuiltIns();
  Store(entry);
  DriverDevmode input = Defaults();
  input.Private.Watermark = entry;
  DriverDevmode out{};
  Prompt(input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 3);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_TRUE(ConfigCopies("notes.bmp").empty());
}

// On another computer's printer bitmap watermarks are refused: a stored one
// chosen in the list falls back to no watermark, and New Bitmap only warns.
TEST_F(WatermarkPageTest, AnotherComputersPrinterRefusesBitmapWatermarks) {
  WriteFile(u"C:\\pics\\logo.bmp", HalfBlackBmp());
  SeedBuiltIns();
  Store(StoredEntry(3, 2, u"Logo", u"C:\\pics\\logo.bmp"));
  ShareAndConnect(u"Office", u"OfficeShare");
  const std::u16string_view refused = u"Bitmap watermarks cannot be used on a printer of another computer.";
  DriverDevmode out{};
  PromptSheet(u"\\\\srv\\OfficeShare", Defaults(), out, u"Watermark", [&](HWND sheet) {
    ASSERT_TRUE(automation::ChooseItem(sheet, 1145, u"Confidential"));
    EXPECT_EQ(AnswerBoxOf([sheet] { EXPECT_TRUE(automation::ChooseItem(sheet, 1145, u"Logo")); }, u"Warning", IDOK),
              refused);
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 0);
    ClickAndAnswer(sheet, 1186, u"Warning", refused);
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items.size(), 4u) << "nothing stored, nothing removed";
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  }, u"Office");
  EXPECT_EQ(out.Private.Watermark.Index, 0);
  EXPECT_TRUE(ConfigCopies("logo.bmp").empty());
}

TEST_F(WatermarkPageTest, ThePageAndTheEditorSpeakChinese) {
  SetDriverLanguage(u"Simplified_Chinese");
  DriverDevmode out{};
  PromptSheet(u"Office", Defaults(), out, u"水印", [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items.front(), u"[无水印]");
    EXPECT_EQ(automation::ReadControl(sheet, 1185)->text, u"新建文字(&T)...");
    SavePage(sheet, "watermark_page_zhcn.png");
    WorkDialog(sheet, 1185, u"新建文字水印", [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1218)->text, u"<新建>");
      EXPECT_EQ(automation::ReadControl(dialog, 1393)->items.front(), u"最浅");
      SavePage(dialog, "text_watermark_zhcn.png");
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

}  // namespace
}  // namespace korla::ui::testing
