// The text watermark editor, opened from the watermark page for a new entry
// or on a stored one: the name that follows the text, the typing rules of
// the angle, the spins, the colour dialog, the place and the face.
#include "ui/dll/watermark_page_fixture.h"

#include "platform/user/common_dialogs/dialog_ids.h"

namespace korla::ui::testing {
namespace {

TEST_F(WatermarkPageTest, ANewTextWatermarkIsNamedByItsTextAndChosen) {
  Store(StoredEntry(3, 1, u"Memo"));
  DriverDevmode out{};
  // Prompt opens the sheet and runs the lambda against it while it is open; out is read only after
  // Prompt returns, so every check on the saved settings comes after the sheet's OK.
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkDialog(sheet, 1185, u"New Text Watermark", [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1218)->text, u"<New>");
      EXPECT_FALSE(automation::ReadControl(dialog, 1173)->enabled) << "the name follows the text";
      EXPECT_EQ(automation::ReadControl(dialog, 1010)->items.size(), 11u);
      EXPECT_EQ(automation::ReadControl(dialog, 1010)->text, u"72");
      EXPECT_FALSE(automation::ReadControl(dialog, 1237)->enabled) << "centred";
      ClearThenType(dialog, 1218, u"Memo");
      // Memo is already stored, so typing the text Memo leads the editor to give the name field
      // Memo~1 instead of the text itself.
      EXPECT_EQ(automation::ReadControl(dialog, 1173)->text, u"Memo~1");
      ClearThenType(dialog, 1228, u"30");
      EXPECT_TRUE(automation::ChooseItem(dialog, 1393, u"Black"));
      EXPECT_TRUE(automation::Click(dialog, 1125));
      // Clicking 1125 turns off centring, which is what enables the position edit checked as
      // disabled before.
      EXPECT_TRUE(automation::ReadControl(dialog, 1237)->enabled);
      SavePage(dialog, "text_watermark_enus.png");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    // The list is read on the sheet after the editor has closed, and the new name is expected as
    // its last item.
    const auto list = automation::ReadControl(sheet, 1145);
    EXPECT_EQ(list->items.back(), u"Memo~1");
    EXPECT_EQ(list->selection, 1);
    EXPECT_TRUE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  const WatermarkData& w = out.Private.Watermark;
  // Memo was stored with index 3, so the new entry is expected to take index 4.
  EXPECT_EQ(w.Index, 4);
  EXPECT_EQ(w.Type, 1);
  EXPECT_EQ(FieldText(w.Text), u"Memo");
  EXPECT_EQ(FieldText(w.Name), u"Memo~1");
  EXPECT_EQ(w.Angle, 30);
  // Darkness 4 follows from choosing Black, and Position 10 from clicking 1125; the stored-entry
  // test pairs Position 10 with 1125 checked.
  EXPECT_EQ(w.Darkness, 4);
  EXPECT_EQ(w.Position, 10);
  // Both entries stay in the store in order: the earlier Memo and then the new Memo~1.
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Memo", u"Memo~1"}));
}

TEST_F(WatermarkPageTest, ClearingTheTextGivesTheReservedNameWhichIsRefused) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkDialog(sheet, 1185, u"New Text Watermark", [](HWND dialog) {
      // Emptying the text edit brings back the text <New>, and OK then refuses that text with a
      // warning.
      ClearThenType(dialog, 1218, u"");
      ClickAndAnswer(dialog, IDOK, u"Warning", u"Please give the watermark another name.");
      EXPECT_EQ(automation::ReadControl(dialog, 1218)->text, u"<New>");
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    // The count is read on the sheet after the editor has gone, so it shows the list as it was
    // before the editor opened.
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->items.size(), 3u) << "Cancel stores nothing";
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

// A new entry takes the colour of the colour dialog, the angle as the edit's
// rules leave it and the place the spins step to.
TEST_F(WatermarkPageTest, TheTextEditorTakesColourAngleAndPlace) {
  DriverDevmode out{};
  Prompt(Defaults(), out, [](HWND sheet) {
    WorkDialog(sheet, 1185, u"New Text Watermark", [](HWND dialog) {
      ClearThenType(dialog, 1218, u"Draft");
      // The red, green and blue values typed into the colour dialog come back as the entry's
      // colour RGB(10, 20, 30).
      WorkDialog(dialog, 1176, u"Color", [](HWND colours) {
        EXPECT_TRUE(automation::SetText(colours, COLOR_RED, u"10"));
        EXPECT_TRUE(automation::SetText(colours, COLOR_GREEN, u"20"));
        EXPECT_TRUE(automation::SetText(colours, COLOR_BLUE, u"30"));
        EXPECT_TRUE(automation::Click(colours, IDOK));
      });

      auto angle = [dialog] { return automation::ReadControl(dialog, 1228)->text; };
      // A lone minus is kept as the start of a negative angle.
      ClearThenType(dialog, 1228, u"-");
      EXPECT_EQ(angle(), u"-");
      EXPECT_TRUE(automation::Type(dialog, u"-"));
      EXPECT_EQ(angle(), u"-") << "a second minus is dropped";
      ClearThenType(dialog, 1228, u"ab");
      EXPECT_EQ(angle(), u"") << "letters empty the edit";
      // Clicking bold moves focus out of the empty angle edit, which then takes the lower limit
      // -90; one spin step up gives -89.
      EXPECT_TRUE(automation::Click(dialog, 1243));  // bold; the angle edit is left empty
      EXPECT_EQ(angle(), u"-90");
      ClickSpinArrow(dialog, 1229, true);
      EXPECT_EQ(angle(), u"-89");
      // 95 is above the upper limit, so leaving the edit by clicking italic sets it to 90.
      ClearThenType(dialog, 1228, u"95");
      EXPECT_TRUE(automation::Click(dialog, 1244));  // italic; leaving takes the limit
      EXPECT_EQ(angle(), u"90");
      ClickSpinArrow(dialog, 1229, true);
      EXPECT_EQ(angle(), u"90") << "no step beyond the limit";

      EXPECT_FALSE(automation::ReadControl(dialog, 1238)->enabled) << "centred";
      EXPECT_TRUE(automation::Click(dialog, 1125));
      // Starting from the centred place, one step up on one spin and two steps down on the other
      // give 51 and 48.
      ClickSpinArrow(dialog, 1238, true);
      ClickSpinArrow(dialog, 1245, false);
      ClickSpinArrow(dialog, 1245, false);
      EXPECT_EQ(automation::ReadControl(dialog, 1237)->text, u"51");
      EXPECT_EQ(automation::ReadControl(dialog, 1239)->text, u"48");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  const WatermarkData& w = out.Private.Watermark;
  EXPECT_EQ(FieldText(w.Name), u"Draft");
  EXPECT_EQ(w.Color, RGB(10, 20, 30));
  // The saved angle is the limit 90, not the typed 95.
  EXPECT_EQ(w.Angle, 90);
  EXPECT_EQ(w.Bold, 1);
  EXPECT_EQ(w.Italic, 1);
  EXPECT_EQ(w.Position, 10);
  EXPECT_EQ(w.PosX, 51);
  EXPECT_EQ(w.PosY, 48);
}

// Changing a stored entry: the editor shows its values, a text that is
// another entry's name gets a name of its own, its own text keeps its name,
// and OK replaces the entry where it was.
TEST_F(WatermarkPageTest, TheTextEditorChangesAStoredEntryInPlace) {
  // SeedBuiltIns puts three entries before Memo, which is why Memo is list item 3 and the fourth
  // stored name.
  SeedBuiltIns();
  WatermarkData memo = StoredEntry(3, 1, u"Memo");
  memo.Angle = -30;
  memo.Position = 10;
  memo.PosX = 20;
  memo.PosY = 70;
  memo.Size = 18;
  memo.Darkness = 3;
  memo.Bold = 1;
  Store(memo);
  Store(StoredEntry(4, 1, u"Note"));
  DriverDevmode input = Defaults();
  input.Private.Watermark = memo;
  DriverDevmode out{};
  Prompt(input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 3);
    WorkDialog(sheet, 1182, u"Edit Text Watermark", [](HWND dialog) {
      EXPECT_EQ(automation::ReadControl(dialog, 1218)->text, u"Memo");
      EXPECT_EQ(automation::ReadControl(dialog, 1228)->text, u"-30");
      EXPECT_EQ(automation::ReadControl(dialog, 1125)->check, static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(automation::ReadControl(dialog, 1237)->text, u"20");
      EXPECT_EQ(automation::ReadControl(dialog, 1239)->text, u"70");
      EXPECT_EQ(automation::ReadControl(dialog, 1010)->selection, -1) << "no 18-point item";
      EXPECT_EQ(automation::ReadControl(dialog, 1393)->selection, 3);
      EXPECT_EQ(automation::ReadControl(dialog, 1243)->check, static_cast<UINT>(BST_CHECKED));
      auto name = [dialog] { return automation::ReadControl(dialog, 1173)->text; };
      // Note names another entry, so the editor gives Note~1; Memo is the name of the entry being
      // edited, so it keeps its own name.
      ClearThenType(dialog, 1218, u"Note");
      EXPECT_EQ(name(), u"Note~1");
      ClearThenType(dialog, 1218, u"Memo");
      EXPECT_EQ(name(), u"Memo");
      ClearThenType(dialog, 1228, u"15");
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_EQ(automation::ReadControl(sheet, 1145)->selection, 3);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  // OK keeps index 3, and the stored names keep their order, so the entry is replaced where it was
  // rather than added at the end.
  EXPECT_EQ(out.Private.Watermark.Index, 3);
  EXPECT_EQ(out.Private.Watermark.Angle, 15);
  EXPECT_EQ(StoredNames(),
            (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark", u"Memo", u"Note"}));
  WatermarkData stored{};
  CWatermarkStore store;
  // A fresh store reads Memo back with the new angle; the read is expected to return 1.
  ASSERT_EQ(store.ReadItem(u"Memo", &stored, sizeof stored), 1);
  EXPECT_EQ(stored.Angle, 15);
}

// A face chosen in the editor's list becomes the entry's typeface, marked
// as chosen, in the sheet's settings and in the store.
TEST_F(WatermarkPageTest, AFaceChosenInTheListBecomesTheTypeface) {
  SeedBuiltIns();
  const WatermarkData memo = StoredEntry(3, 1, u"Memo");
  Store(memo);
  DriverDevmode input = Defaults();
  input.Private.Watermark = memo;
  std::u16string face;
  DriverDevmode out{};
  Prompt(input, out, [&face](HWND sheet) {
    WorkDialog(sheet, 1182, u"Edit Text Watermark", [&face](HWND dialog) {
      const auto faces = automation::ReadControl(dialog, 1009);
      ASSERT_GE(faces->items.size(), 2u);
      // The test picks whichever of the first two faces is not selected, so choosing it is a real
      // change, and it expects that face not to be Arial.
      face = faces->items[faces->selection == 0 ? 1 : 0];
      EXPECT_NE(face, u"Arial");
      EXPECT_TRUE(automation::ChooseItem(dialog, 1009, face));
      EXPECT_TRUE(automation::Click(dialog, IDOK));
    });
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  // The face and the FaceChosen mark are checked in the returned settings and again in the store.
  EXPECT_EQ(FieldText(out.Private.Watermark.Typeface), face);
  EXPECT_EQ(out.Private.Watermark.FaceChosen, 1);
  WatermarkData stored{};
  ASSERT_EQ(CWatermarkStore().ReadItem(u"Memo", &stored, sizeof stored), 1);
  EXPECT_EQ(FieldText(stored.Typeface), face);
  EXPECT_EQ(stored.FaceChosen, 1);
}

}  // namespace
}  // namespace korla::ui::testing
