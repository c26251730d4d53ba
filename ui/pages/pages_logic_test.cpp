// The page toolkit's text checks and the settings snapshot, as pure functions.
#include <gtest/gtest.h>

#include <memory>

#include "ui/pages/name_text.h"
#include "ui/pages/settings_snapshot.h"

namespace korla::ui {
namespace {

TEST(NameText, ChecksAndCleanUps) {
  EXPECT_TRUE(IsValidNameText(u"Memo two"));
  for (const char16_t* bad : {u"a.b", u"x,type", u"<", u"q?", u"a\\b", u"say \"hi\"", u"*"})
    EXPECT_FALSE(IsValidNameText(bad)) << static_cast<int>(bad[0]);
  std::u16string name = u"a<b>.c";
  StripNameText(name);
  EXPECT_EQ(name, u"abc");
  struct Trim {
    const char16_t* in;
    const char16_t* out;
  };
  for (const Trim& t : {Trim{u"\u3000", u""}, Trim{u"  x y \u3000", u"x y"}, Trim{u"", u""}}) {
    std::u16string text = t.in;
    TrimBlanks(text);
    EXPECT_EQ(text, t.out);
  }
  EXPECT_TRUE(IsDigitText(u""));
  EXPECT_FALSE(IsDigitText(u"1a"));
  EXPECT_TRUE(IsSignedIntegerText(u"-12"));
  EXPECT_TRUE(IsSignedIntegerText(u""));
  EXPECT_FALSE(IsSignedIntegerText(u"-"));
  EXPECT_FALSE(IsSignedIntegerText(u"1-2"));
  EXPECT_EQ(CountDecimals(u"12.5"), 1);
  EXPECT_EQ(CountDecimals(u".5"), 0);
  EXPECT_EQ(CountDecimals(u"12"), 0);
}

class Snapshot : public ::testing::Test {
 protected:
  static std::unique_ptr<DriverUIData> MakeData() {
    auto data = std::make_unique<DriverUIData>();
    data->Fields.Public = &data->Record.Public;
    data->Fields.Private = &data->Record.Private;
    data->Record.Public.dmPaperSize = DMPAPER_A4;
    data->Record.Public.dmMediaType = 1;
    return data;
  }
  std::unique_ptr<DriverUIData> data_ = MakeData();
  SnapshotHolder holder_;
};

TEST_F(Snapshot, AComparisonOfPageZeroOnlyTakesTheSnapshot) {
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kSnapshotTaken);
  ASSERT_TRUE(holder_.Snapshot);
  data_->Record.Public.dmCopies = 9;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kSnapshotTaken) << "taken again, never a change";
  holder_.ComparePage = 1;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kUnchangedHere);
  EXPECT_EQ(CompareSettings(&holder_, 2, data_.get()), kUnchangedElsewhere);
}

TEST_F(Snapshot, TheKeysBreakTheMatchAndOtherSettingsDoNot) {
  struct Case {
    const char* what;
    void (*change)(DriverDevmode&);
    bool changed;
  };
  const Case cases[] = {
      {"paper size", [](DriverDevmode& r) { r.Public.dmPaperSize = DMPAPER_LETTER; }, true},
      {"watermark name", [](DriverDevmode& r) { r.Private.Watermark.Name[3] = u'x'; }, true},
      {"thickness", [](DriverDevmode& r) { r.Private.Thickness = 2; }, true},
      {"media type above 16 bits", [](DriverDevmode& r) { r.Public.dmMediaType |= 0x10000; }, false},
      {"booklet", [](DriverDevmode& r) { r.Private.BookletPrint = 1; }, false},
  };
  for (const Case& c : cases) {
    auto data = MakeData();
    SnapshotHolder holder;
    holder.Snapshot = CreateSnapshot(data.get());
    holder.ComparePage = 1;
    c.change(data->Record);
    EXPECT_EQ(CompareSettings(&holder, 2, data.get()), c.changed ? kChangedElsewhere : kUnchangedElsewhere) << c.what;
    EXPECT_EQ(CompareSettings(&holder, 1, data.get()), c.changed ? kChangedHere : kUnchangedHere) << c.what;
  }
}

TEST_F(Snapshot, WithoutASnapshotOrOfAnotherUiDataNothingChanged) {
  holder_.ComparePage = 1;
  EXPECT_EQ(CompareSettings(&holder_, 1, data_.get()), kUnchangedHere) << "no snapshot";
  holder_.Snapshot = CreateSnapshot(data_.get());
  auto other = MakeData();
  other->Record.Public.dmPaperSize = DMPAPER_LETTER;
  data_.reset();  // the first UI data is gone: its snapshot must not be read
  EXPECT_EQ(CompareSettings(&holder_, 1, other.get()), kUnchangedHere);
  EXPECT_EQ(holder_.Snapshot->Data, other.get()) << "taken afresh";
  other->Record.Public.dmCopies = 4;
  EXPECT_EQ(CompareSettings(&holder_, 1, other.get()), kChangedHere);
}

}  // namespace
}  // namespace korla::ui
