// The driver's document sheet shown through DocumentPropertiesW and driven
// as a person would from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/resources/activation_context.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "platform/user/picture_test_support.h"
#include "platform/kernel/text.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/sheet_change_counter.h"
#include "ui/dll/ui_dll_fixture.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui::testing {
namespace {

namespace automation = korla::automation;

class PropertySheetsTest : public UiDllTest {
 protected:
  void SetUp() override {
    AddPrinter(u"Office");
    printer_ = Open(u"Office");
  }
  void TearDown() override { korla::resources::FailActivationContexts(false); }

  // Shows the document sheet with `input` while `person` works it; the answer
  // of DocumentPropertiesW, the output in `out`.
  LONG Prompt(const DriverDevmode* input, DriverDevmode& out, const std::function<void(HWND)>& person,
              DWORD extra = 0, std::u16string printer = u"Office") {
    std::thread helper([&] {
      HWND sheet = automation::WaitForWindow(nullptr, (printer + u" Printing Preferences").c_str());
      ASSERT_NE(sheet, nullptr);
      ASSERT_TRUE(automation::Settle(sheet));
      person(sheet);
    });
    const LONG answer = DocumentPropertiesW(nullptr, nullptr, printer.data(), &out.Public,
                                            const_cast<DEVMODEW*>(input ? &input->Public : nullptr),
                                            DM_IN_PROMPT | DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0) | extra);
    helper.join();
    return answer;
  }

  HANDLE printer_ = nullptr;
};

TEST_F(PropertySheetsTest, TheMainPageSetsCopiesCollationDuplexAndResolution) {
  DriverDevmode out{};
  const LONG answer = Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, IDC_TABCONTROL)->items,
              (std::vector<std::u16string>{u"Basic", u"Paper/Quality", u"Layout", u"Watermark"}));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"1");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Default Settings");
    EXPECT_NE(SendMessageW(sheet, WM_GETICON, ICON_BIG, 0), 0) << "icon 64082";
    SavePage(sheet, "main_page_enus.png");
    // The maker's emblem, the language module's bitmap 115, at the page's foot.
    const auto picture = korla::user::testing::ReadPicture(std::filesystem::path(UI_PICTURES_DIR) / "main_page_enus.png");
    EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), RGB(24, 44, 96)), 0);
    EXPECT_TRUE(automation::SetText(sheet, 1019, u"3"));
    EXPECT_TRUE(automation::Click(sheet, 1008));
    EXPECT_TRUE(automation::Click(sheet, 1125));
    EXPECT_TRUE(automation::Click(sheet, 1243));
    EXPECT_EQ(automation::ReadControl(sheet, 1008)->check, BST_CHECKED);
    EXPECT_EQ(automation::ReadControl(sheet, 1125)->check, BST_CHECKED);
    EXPECT_EQ(automation::ReadControl(sheet, 1240)->check, BST_UNCHECKED);
    EXPECT_FALSE(automation::ReadControl(sheet, 1394)->enabled) << "no reverse order with two-sided printing";
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(out.Public.dmCopies, 3);
  EXPECT_EQ(out.Public.dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(out.Public.dmPrintQuality, 1200);
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Untitled");
}

// Each click that changes the record tells the sheet once; a click that
// changes nothing tells it nothing.
TEST_F(PropertySheetsTest, TheMainPageTellsTheSheetOfEachChange) {
  struct Case {
    const char* what;
    std::vector<int> clicks;
    int changed;
  };
  const Case cases[] = {
      {"collate", {1008}, 1},
      {"collate and back", {1008, 1008}, 2},
      {"long edge", {1125}, 1},
      {"long edge again", {1125, 1125}, 1},
      {"one-sided, as it was", {1240}, 0},
      {"1200 dpi", {1243}, 1},
      {"600 dpi, as it was", {1242}, 0},
      {"reverse order", {1394}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverDevmode out{};
    Prompt(nullptr, out, [&c](HWND sheet) {
      SheetChangeCounter counter(sheet);
      for (int id : c.clicks) EXPECT_TRUE(automation::Click(sheet, id));
      EXPECT_EQ(counter.changed(), c.changed);
      EXPECT_EQ(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled, c.changed > 0);
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
  }
}

TEST_F(PropertySheetsTest, TheCopiesEditChecksWhatIsTyped) {
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    auto copies = [sheet] { return automation::ReadControl(sheet, 1019)->text; };
    ASSERT_TRUE(automation::Click(sheet, 1019));
    ASSERT_TRUE(automation::PressKey(sheet, VK_END));
    ASSERT_TRUE(automation::PressKey(sheet, VK_BACK));
    EXPECT_EQ(copies(), u"");
    struct Step {
      const char16_t* typed;
      const char16_t* shown;
    };
    for (const Step& step : {Step{u"0", u"0"},       // 0 is never corrected while typing
                             Step{u"12", u"012"},    // three characters fit
                             Step{u"5", u"012"},     // a fourth is refused: the last valid text comes back
                             Step{u"x", u"012"}}) {  // the edit takes digits only
      EXPECT_TRUE(automation::Type(sheet, step.typed));
      EXPECT_EQ(copies(), step.shown) << "typed " << korla::text::Utf16ToUtf8(step.typed);
    }
    EXPECT_TRUE(automation::Click(sheet, 1008));  // leaving the edit reads the number
    EXPECT_EQ(copies(), u"12");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 12);
}

TEST_F(PropertySheetsTest, LeavingThePageWithoutCopiesIsRefused) {
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_TRUE(automation::SetText(sheet, 1019, u""));
    EXPECT_TRUE(automation::Click(sheet, IDOK));
    HWND box = automation::WaitForWindow(nullptr, u"Warning");
    ASSERT_NE(box, nullptr);
    const auto content = automation::ReadMessageBox(box);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, u"Enter a number of copies from 1 to 999.");
    EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"1") << "the stored number again";
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

TEST_F(PropertySheetsTest, TheDuplexTipGivesEveryReason) {
  DriverDevmode input{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &input.Public, nullptr, DM_OUT_BUFFER), IDOK);
  input.Private.MultipleUp = 22;
  input.Public.dmMediaType = 2;
  input.Private.ReverseOrder = 1;
  DriverDevmode out{};
  Prompt(&input, out, [](HWND sheet) {
    for (int id : {1240, 1125, 1241, 1414}) EXPECT_FALSE(automation::ReadControl(sheet, id)->enabled) << id;
    EXPECT_EQ(automation::ReadToolTip(sheet, 1447),
              u"Two-sided printing needs plain paper. and Two-sided printing is not available with poster printing. "
              u"and Two-sided printing is not available with reverse order.");
    EXPECT_EQ(automation::ReadToolTip(sheet, 1448), u"") << "reverse order is open";
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

TEST_F(PropertySheetsTest, WarningIconsTellWhyAChoiceIsClosed) {
  DriverDevmode input{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &input.Public, nullptr, DM_OUT_BUFFER), IDOK);
  input.Public.dmDuplex = DMDUP_HORIZONTAL;
  DriverDevmode out{};
  Prompt(&input, out, [](HWND sheet) {
    EXPECT_FALSE(automation::ReadControl(sheet, 1394)->enabled);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1448), u"Reverse order is not available with two-sided printing.");
    EXPECT_TRUE(automation::Click(sheet, 1240));
    EXPECT_TRUE(automation::ReadControl(sheet, 1394)->enabled);
    EXPECT_TRUE(automation::Click(sheet, 1394));
    EXPECT_FALSE(automation::ReadControl(sheet, 1125)->enabled);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1447), u"Two-sided printing is not available with reverse order.");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(out.Private.ReverseOrder, 1);
}

TEST_F(PropertySheetsTest, TheChineseLanguageModuleGivesThePageItsTexts) {
  SetDriverLanguage(u"Simplified_Chinese");
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, IDC_TABCONTROL)->items, (std::vector<std::u16string>{u"基本", u"纸张/质量", u"版面", u"水印"}));
    EXPECT_EQ(automation::ReadControl(sheet, 1008)->text, u"逐份打印(&O)");
    SavePage(sheet, "main_page_zhcn.png");
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"纸张/质量"));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"普通纸");
    SavePage(sheet, "paper_page_zhcn.png");
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"版面"));
    EXPECT_EQ(automation::ReadControl(sheet, 1240)->text, u"横向(&L)");
    SavePage(sheet, "layout_page_zhcn.png");
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

using ChineseMachineTest = UiDllTest;

// Setup stores the language before it adds the printer. The printer's
// defaults, which the driver makes outside any sheet, then name the default
// favorite in that language, and the sheet lists it under that name alone.
TEST_F(ChineseMachineTest, TheDefaultFavoriteIsNamedInTheStoredLanguage) {
  SetDriverLanguage(u"Simplified_Chinese");
  AddPrinter(u"Office");
  DriverDevmode defaults{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, Open(u"Office"), nullptr, &defaults.Public, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(FieldText(defaults.Private.FavoriteName), u"默认设置");
  DriverDevmode out{};
  PromptSheet(u"Office", defaults, out, u"基本", [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, std::vector<std::u16string>{u"默认设置"});
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"默认设置");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"默认设置");
}

// Types into a control over all of its text, as a person would.
using automation::testing::TypeOver;

// Answers the message box `caption` that a click on `id` brings up.
void ClickAndAnswer(HWND sheet, int id, const char16_t* caption, const char16_t* text, int answer) {
  EXPECT_TRUE(automation::Click(sheet, id));
  HWND box = automation::WaitForWindow(nullptr, caption);
  ASSERT_NE(box, nullptr) << korla::text::Utf16ToUtf8(text);
  EXPECT_EQ(automation::ReadMessageBox(box)->text, text);
  EXPECT_TRUE(automation::AnswerMessageBox(box, answer));
}

TEST_F(PropertySheetsTest, FavoritesAreSavedChosenReplacedAndDeleted) {
  ASSERT_TRUE(SettingsFileBytes().empty()) << "first use: no settings file";
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, std::vector<std::u16string>{u"Default Settings"});
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Default Settings");
    EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled) << "the first favorite stays";
    TypeOver(sheet, 1019, u"2");
    EXPECT_TRUE(automation::Click(sheet, 1243));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    EXPECT_FALSE(automation::ReadControl(sheet, 1181)->enabled);
    TypeOver(sheet, 1009, u"Me/mo");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Memo") << "forbidden characters are dropped";
    EXPECT_TRUE(automation::ReadControl(sheet, 1181)->enabled);
    EXPECT_TRUE(automation::Click(sheet, 1181));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    EXPECT_TRUE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(FieldText(out.Private.FavoriteName), u"Memo");
  EXPECT_FALSE(SettingsFileBytes().empty());

  // A new sheet finds the favorite in the file.
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Default Settings");
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Memo"));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"2");
    EXPECT_EQ(automation::ReadControl(sheet, 1243)->check, BST_CHECKED);
    TypeOver(sheet, 1019, u"5");
    EXPECT_TRUE(automation::Click(sheet, 1008));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled") << "a copy change";
    TypeOver(sheet, 1009, u"Memo");
    ClickAndAnswer(sheet, 1181, u"Warning", u"A favorite of this name exists. Replace it?", IDNO);
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    ClickAndAnswer(sheet, 1181, u"Warning", u"A favorite of this name exists. Replace it?", IDYES);
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, (std::vector<std::u16string>{u"Default Settings", u"Memo"}));
    EXPECT_TRUE(automation::Click(sheet, 1182));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, std::vector<std::u16string>{u"Default Settings"});
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled");
    EXPECT_FALSE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 5);
}

class BadFavoritesTest : public PropertySheetsTest {
 protected:
  // Stores a favorite as the store would, from `record`.
  static void StoreFavorite(const std::u16string& name, DriverDevmode record) {
    DevmodeFieldContext context{&record.Public, &record.Private, {}};
    SettingsHolder holder{&context, &record.Public, &record.Private};
    CUIParamStore store;
    store.ResetFile();
    ASSERT_EQ(store.SaveItem(name.c_str(), &holder, sizeof holder), 1) << korla::text::Utf16ToUtf8(name);
  }
  static std::vector<std::u16string> StoredNames() {
    CUIParamStore store;
    NameList names;
    const INT count = store.EnumItems(names.Names, static_cast<INT>(kNameListSize));
    std::vector<std::u16string> list;
    for (INT i = 0; i < count; ++i) list.emplace_back(FieldText(names.Names[i]));
    return list;
  }
  DriverDevmode Defaults() {
    DriverDevmode record{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &record.Public, nullptr, DM_OUT_BUFFER), IDOK);
    return record;
  }
};

TEST_F(BadFavoritesTest, ADocumentsFavoriteWithABadNameShowsAsUntitled) {
  struct Case {
    std::u16string name;
    const char16_t* shown;
  };
  for (const Case& c : {Case{u"x,type", u"Untitled"}, Case{u"a<b", u"Untitled"},
                        Case{std::u16string(33, u'n'), u"Default Settings"}}) {  // repaired when merged
    DriverDevmode input = Defaults();
    CopyToField(input.Private.FavoriteName, c.name);
    DriverDevmode out{};
    Prompt(&input, out, [&c](HWND sheet) {
      EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, c.shown);
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
    EXPECT_EQ(StoredNames(), std::vector<std::u16string>{u"Default Settings"}) << korla::text::Utf16ToUtf8(c.name);
  }
}

TEST_F(BadFavoritesTest, SixteenFavoritesTakeNoMore) {
  const DriverDevmode record = Defaults();
  StoreFavorite(u"Default Settings", record);
  for (int i = 1; i < 16; ++i) StoreFavorite(u"F" + korla::text::Utf8ToUtf16(std::to_string(i)), record);
  DriverDevmode input = record;
  CopyToField(input.Private.FavoriteName, u"Seventeenth");
  DriverDevmode out{};
  Prompt(&input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled") << "no room for the document's favorite";
    TypeOver(sheet, 1009, u"More");
    ClickAndAnswer(sheet, 1181, u"Warning", u"There are 16 favorites already. Delete one first.", IDOK);
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(StoredNames().size(), 16u);
}

// Favorites "Default Settings", "F2", "F3" and so on to `count`, stored.
std::vector<std::u16string> StoreFavorites(int count, void (*store)(const std::u16string&, DriverDevmode),
                                           const DriverDevmode& record) {
  std::vector<std::u16string> names{u"Default Settings"};
  for (int i = 2; i <= count; ++i) names.push_back(u"F" + korla::text::Utf8ToUtf16(std::to_string(i)));
  for (const std::u16string& name : names) store(name, record);
  return names;
}

std::vector<std::u16string> First32(const std::vector<std::u16string>& names) {
  return {names.begin(), names.begin() + std::min<std::ptrdiff_t>(32, std::ssize(names))};
}

// A file of 40 favorites (the page makes at most 16; another program made
// these) lists the first 32; deleting one keeps all others in the file, and
// the next sheet lists the 33rd too.
TEST_F(BadFavoritesTest, FortyFavoritesListTheFirst32AndLoseNone) {
  std::vector<std::u16string> names = StoreFavorites(40, StoreFavorite, Defaults());
  DriverDevmode out{};
  Prompt(nullptr, out, [&names](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, First32(names));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"F5"));
    EXPECT_TRUE(automation::Click(sheet, 1182));
    std::vector<std::u16string> left = First32(names);
    std::erase(left, u"F5");
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, left);
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  std::erase(names, u"F5");
  CUIParamStore store;
  EXPECT_EQ(store.GetItemCount(), 39);
  for (const std::u16string& name : names) EXPECT_EQ(store.ReadItem(name.c_str(), nullptr, 0), 1) << korla::text::Utf16ToUtf8(name);
  Prompt(nullptr, out, [&names](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, First32(names));
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
}

// A favorites header that counts more favorites than follow it is written
// with the true count when the list is filled, and the list shows them.
TEST_F(BadFavoritesTest, AHeaderCountingMoreFavoritesThanItHoldsIsRepaired) {
  struct Case {
    int favorites;
    const char* declared;
  };
  for (const Case& c : {Case{3, "9"}, Case{33, "40"}}) {
    SCOPED_TRACE(c.declared);
    std::filesystem::remove(SettingsFile());
    const std::vector<std::u16string> names = StoreFavorites(c.favorites, StoreFavorite, Defaults());
    const std::string header = "<object:savesetting,type:null,len:0,childobjs:";
    std::string bytes = SettingsFileBytes();
    const std::size_t at = bytes.find(header) + header.size();
    bytes.replace(at, bytes.find('>', at) - at, c.declared);
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << bytes;
    DriverDevmode out{};
    Prompt(nullptr, out, [&names](HWND sheet) {
      EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, First32(names));
      EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Default Settings");
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
    EXPECT_NE(SettingsFileBytes().find(header + std::to_string(c.favorites) + ">"), std::string::npos);
  }
}

// Names differ by case: the list item removed is the one of that exact name.
TEST_F(BadFavoritesTest, DeleteFindsTheItemByItsExactName) {
  const DriverDevmode record = Defaults();
  StoreFavorite(u"Default Settings", record);
  StoreFavorite(u"memo", record);
  StoreFavorite(u"Memo", record);
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Memo"));
    EXPECT_TRUE(automation::Click(sheet, 1182));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->items, (std::vector<std::u16string>{u"Default Settings", u"memo"}));
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"Default Settings", u"memo"}));
}

TEST_F(BadFavoritesTest, ADamagedFavoriteIsNotTaken) {
  DriverDevmode damaged = Defaults();
  damaged.Public.dmCopies = 9;
  damaged.Public.dmDriverExtra = 100;
  StoreFavorite(u"Default Settings", Defaults());
  StoreFavorite(u"Broken", damaged);
  const std::string before = SettingsFileBytes();
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, 1009, u"Broken"));
    HWND box = automation::WaitForWindow(nullptr, u"Favorites");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(automation::ReadMessageBox(box)->text, u"The favorite cannot be read.");
    EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"1") << "the settings are unchanged";
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Public.dmCopies, 1);
  EXPECT_EQ(SettingsFileBytes(), before) << "the file is left as it was";
}

TEST_F(PropertySheetsTest, TheLayoutPageSetsPagesPerSheetOrderBorderAndOrientation) {
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
    EXPECT_FALSE(automation::ReadControl(sheet, 1046)->enabled) << "one page a sheet has no order";
    EXPECT_TRUE(automation::ReadControl(sheet, 1025)->enabled);
    SavePage(sheet, "layout_page_enus.png");
    EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"4 pages per sheet"));
    EXPECT_TRUE(automation::ReadControl(sheet, 1046)->enabled);
    EXPECT_EQ(automation::ReadControl(sheet, 1046)->items,
              (std::vector<std::u16string>{u"Right, then down", u"Down, then right", u"Left, then down", u"Down, then left"}));
    EXPECT_FALSE(automation::ReadControl(sheet, 1025)->enabled) << "no zoom with several pages a sheet";
    EXPECT_EQ(automation::ReadToolTip(sheet, 1452), u"Zoom is not available with several pages per sheet.");
    EXPECT_TRUE(automation::ChooseItem(sheet, 1046, u"Left, then down"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1393, u"Thin line"));
    EXPECT_TRUE(automation::Click(sheet, 1240));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    EXPECT_EQ(automation::ReadControl(sheet, 1009)->text, u"Untitled") << "a layout change";
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.MultipleUp, 4);
  EXPECT_EQ(out.Private.PageOrder, 4);
  EXPECT_EQ(out.Private.PageBorder, 1);
  EXPECT_EQ(out.Public.dmOrientation, DMORIENT_LANDSCAPE);
}

// With an overlay on, the open pages-per-sheet list marks the choices other
// than one page and the one in force with the language module's bitmap 118.
TEST_F(PropertySheetsTest, AnOverlayMarksThePagesPerSheetChoicesItAffects) {
  for (SHORT overlay : {0, 1}) {
    SCOPED_TRACE(overlay);
    DriverDevmode input{};
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &input.Public, nullptr, DM_OUT_BUFFER), IDOK);
    input.Private.OverlayFlag = overlay;
    DriverDevmode out{};
    Prompt(&input, out, [overlay](HWND sheet) {
      EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
      EXPECT_TRUE(automation::Click(sheet, 1044));
      HWND list = nullptr;
      EXPECT_TRUE(automation::WaitFor([&list] {
        for (const auto& window : automation::ListWindows())
          if (window.className == u"ComboLBox" && window.visible && window.processId == GetCurrentProcessId()) list = window.handle;
        return list != nullptr;
      }));
      const std::string name = overlay ? "layout_list_overlay.png" : "layout_list.png";
      SavePage(list, name);
      const auto picture = korla::user::testing::ReadPicture(std::filesystem::path(UI_PICTURES_DIR) / name);
      const auto marks = std::count(picture.pixels.begin(), picture.pixels.end(), RGB(232, 150, 20));
      EXPECT_EQ(marks != 0, overlay != 0);
      EXPECT_TRUE(automation::Click(sheet, 1044));  // closes the list again
      EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
    });
  }
}

// Choices of one page close choices of the other; the main page reads the
// record again whenever it is shown.
TEST_F(PropertySheetsTest, PosterPrintingAndTwoSidedPrintingExcludeEachOther) {
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    EXPECT_TRUE(automation::Click(sheet, 1125));  // long edge
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
    ASSERT_EQ(automation::testing::AnswerBoxOf([sheet] { EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"Poster 2 x 2")); },
                                               u"Printing", IDOK),
              u"Poster printing cannot be two-sided. One-sided printing is used.");
    EXPECT_FALSE(automation::ReadControl(sheet, 1046)->enabled) << "one page a sheet again";
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    EXPECT_EQ(automation::ReadControl(sheet, 1125)->check, BST_CHECKED) << "two-sided printing stays";
    EXPECT_TRUE(automation::Click(sheet, 1240));  // one-sided: now the poster may be chosen
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
    EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"Poster 2 x 2"));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Basic"));
    for (int id : {1240, 1125, 1241, 1414}) EXPECT_FALSE(automation::ReadControl(sheet, id)->enabled) << id;
    EXPECT_EQ(automation::ReadControl(sheet, 1240)->check, BST_CHECKED);
    EXPECT_EQ(automation::ReadToolTip(sheet, 1447), u"Two-sided printing is not available with poster printing.");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.MultipleUp, 22);
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_SIMPLEX);
}

TEST_F(PropertySheetsTest, SeveralPagesASheetNeedTheZoomAt100) {
  DriverDevmode input{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &input.Public, nullptr, DM_OUT_BUFFER), IDOK);
  input.Private.Zoom = 150;
  DriverDevmode out{};
  Prompt(&input, out, [](HWND sheet) {
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Layout"));
    EXPECT_EQ(automation::ReadControl(sheet, 1025)->text, u"150");
    EXPECT_EQ(automation::testing::AnswerBoxOf([sheet] { EXPECT_TRUE(automation::ChooseItem(sheet, 1044, u"2 pages per sheet")); },
                                               u"Printing", IDOK),
              u"Set the zoom to 100% before printing several pages per sheet.");
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(out.Private.MultipleUp, 1) << "refused";
  EXPECT_EQ(out.Private.Zoom, 150);
}

TEST_F(PropertySheetsTest, CancelGivesBackTheSettingsGiven) {
  DriverDevmode input{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &input.Public, nullptr, DM_OUT_BUFFER), IDOK);
  input.Public.dmCopies = 7;
  DriverDevmode out{};
  const LONG answer = Prompt(&input, out, [](HWND sheet) {
    EXPECT_EQ(automation::ReadControl(sheet, 1019)->text, u"7");
    EXPECT_TRUE(automation::Click(sheet, 1243));
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(out.Public.dmCopies, 7);
  EXPECT_EQ(out.Public.dmPrintQuality, input.Public.dmPrintQuality);
}

TEST_F(PropertySheetsTest, WithoutPermissionTheFavoritesAndCollationAreDisabled) {
  DriverDevmode out{};
  Prompt(nullptr, out, [](HWND sheet) {
    for (int id : {1009, 1181, 1008, 1064}) EXPECT_FALSE(automation::ReadControl(sheet, id)->enabled) << id;
    EXPECT_TRUE(automation::ReadControl(sheet, 1182)->enabled);
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  }, DM_NOPERMISSION);
}

// The sheet shows the pages whose templates the language module holds.
TEST_F(PropertySheetsTest, ALanguageModuleWithOnlyTheMainPageGivesOnePage) {
  const std::filesystem::path language = machine_.Host(std::u16string(kDriverFilesDir) + u"\\KVT30enus.dll");
  std::filesystem::copy_file(std::filesystem::path(KORLA_BIN_DIR) / "MainPageOnly.dll", language,
                             std::filesystem::copy_options::overwrite_existing);
  DriverDevmode out{};
  EXPECT_EQ(Prompt(nullptr, out, [](HWND sheet) {
              EXPECT_EQ(automation::ReadControl(sheet, IDC_TABCONTROL)->items, std::vector<std::u16string>{u"Only"});
              EXPECT_TRUE(automation::Click(sheet, IDOK));
            }),
            IDOK);
}

TEST_F(PropertySheetsTest, ALanguageModuleWithoutPagesGivesNoSheet) {
  // The picture module stands for a language module that holds no page.
  std::filesystem::copy_file(std::filesystem::path(KORLA_BIN_DIR) / "KVT30ResBmp.dll",
                             machine_.Host(std::u16string(kDriverFilesDir) + u"\\KVT30enus.dll"),
                             std::filesystem::copy_options::overwrite_existing);
  DriverDevmode out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
}

TEST_F(PropertySheetsTest, AFailingActivationContextGivesNoSheet) {
  korla::resources::FailActivationContexts(true);
  DriverDevmode out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), -1);
}

TEST_F(PropertySheetsTest, TwoSheetsOnTwoThreadsStayApart) {
  // The first sheet is set up, the second opens over it and is finished,
  // then the first is finished: both live at once, each on its own thread.
  AddPrinter(u"Annex");
  DriverDevmode first{}, second{};
  LONG secondAnswer = 0;
  std::thread other;
  const LONG firstAnswer = Prompt(nullptr, first, [&](HWND sheet) {
    EXPECT_TRUE(automation::SetText(sheet, 1019, u"4"));
    EXPECT_TRUE(automation::Click(sheet, 1008));
    other = std::thread([&] {
      secondAnswer = Prompt(nullptr, second, [](HWND annex) {
        EXPECT_EQ(automation::ReadControl(annex, 1019)->text, u"1");
        EXPECT_TRUE(automation::SetText(annex, 1019, u"12"));
        EXPECT_TRUE(automation::Click(annex, 1243));
        EXPECT_TRUE(automation::Click(annex, IDOK));
      }, 0, u"Annex");
    });
    other.join();
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(firstAnswer, IDOK);
  EXPECT_EQ(secondAnswer, IDOK);
  EXPECT_EQ(first.Public.dmCopies, 4);
  EXPECT_EQ(first.Public.dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(first.Public.dmPrintQuality, 600);
  EXPECT_EQ(second.Public.dmCopies, 12);
  EXPECT_EQ(second.Public.dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(second.Public.dmPrintQuality, 1200);
}

}  // namespace
}  // namespace korla::ui::testing
