// What the pop-up shows for the values of a printer's section, with the
// English language module as the resource module.
#include "SM/ShowDlg/status_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "SM/common/language_module_test_support.h"
#include "platform/kernel/text.h"

namespace korla::showdlg {
namespace {

// The one data file these tests write and read; each case deletes it first, so no key from an
// earlier case leaks into the next.
constexpr char16_t kDataFile[] = u"C:\\ProgramData\\Wardlet.dat";

class StatusViewTest : public sm::testing::LanguageModuleTest {
 protected:
  // An empty optional writes nothing, so that key stays absent from section P1 and ReadStatusView
  // finds it unset.
  static void Write(LPCWSTR key, const std::optional<std::u16string>& value) {
    if (value) WritePrivateProfileStringW(u"P1", key, value->c_str(), kDataFile);
  }
};

TEST_F(StatusViewTest, StatusPairsGiveTheirTextsAnimationAndTonerText) {
  using Value = std::optional<std::u16string>;
  // Each row gives the four keys as written (empty means absent), the percent order passed in, and
  // what the view must hold. In these rows a toner percentage shows only for a pair with texts and
  // a non-empty TonerRemain: 128/132 with 5 gives "5%" or "%5", while 128/129 with 7 gives
  // "Unknown". A pair without texts, such as 128/129, still gets the toner-low note after an empty
  // title and text, with kUnknownStatusAnimation.
  const struct Case {
    Value status, valueCode, tonerLow, tonerRemain;
    bool percentFirst;
    std::u16string title, text;
    UINT animation;
    std::u16string toner;
  } cases[] = {
      {u"128", u"132", u"1", u"5", false, u"Order toner / Toner low",
       u"Have a new toner cartridge ready. The toner is running low.", 1221, u"5%"},
      {u"128", u"132", u"1", u"5", true, u"Order toner / Toner low",
       u"Have a new toner cartridge ready. The toner is running low.", 1221, u"%5"},
      {u"1", u"5", u"1", u"50", false, u"Service call (005)",
       u"The printer needs service. Switch it off and on again; if the error stays, call for service.", 1207, u"50%"},
      {u"128", u"129", u"1", u"7", false, u" / Toner low", u" The toner is running low.", 1207, u"Unknown"},
      {u"2", u"1", {}, {}, false, u"Paper jam", u"Paper is jammed in the printer. Open the cover and remove it.", 1208,
       u"Unknown"},
      {u"4", u"1", u"1", u"20", false, u"Cover open", u"The front cover is open. Close it.", 1216, u"20%"},
      {u"2", u"2", u"0", u"100", false, u"Paper jam at the output",
       u"Paper is jammed at the output tray. Remove it carefully.", 1201, u"100%"},
      {u"126", u"0", u"0", u"30", false, u"", u"", 1207, u"Unknown"},
      {u"16", u"9", u"0", u"", false, u"", u"", 1207, u"Unknown"},
      {{}, {}, {}, {}, false, u"", u"", 1207, u"Unknown"},
  };
  for (const Case& c : cases) {
    DeleteFileW(kDataFile);
    Write(u"Status", c.status);
    Write(u"ValueCode", c.valueCode);
    Write(u"TonerLow", c.tonerLow);
    Write(u"TonerRemain", c.tonerRemain);
    const StatusView view = ReadStatusView(kDataFile, u"P1", c.percentFirst);
    // The trace names the pair, with "-" for an absent key, so a failing row can be told apart.
    SCOPED_TRACE(korla::text::Utf16ToUtf8(c.status.value_or(u"-") + u"/" + c.valueCode.value_or(u"-")));
    EXPECT_EQ(std::u16string(view.texts.title), c.title);
    EXPECT_EQ(std::u16string(view.texts.text), c.text);
    EXPECT_EQ(view.animation, c.animation);
    EXPECT_EQ(std::u16string(view.texts.tonerText), c.toner);
  }
}

// Code 30120 (toner low) gives the pair 128/132 with TonerLow 1: the pair's
// own texts and the toner-low note that follows them tell one story, in each
// language module.
TEST_F(StatusViewTest, TheTonerLowPopUpSaysTheTonerIsLowInEachLanguage) {
  // Each module must join the pair's own texts to the toner-low note in its own language.
  const struct {
    const char* module;
    std::u16string title, text;
  } cases[] = {
      {"Wardletenus.dll", u"Order toner / Toner low", u"Have a new toner cartridge ready. The toner is running low."},
      {"Wardletzhcn.dll", u"订购碳粉 / 碳粉不足", u"请准备新的碳粉盒。 碳粉即将不足。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // The built module is copied into the program folder and loaded from there.
    const std::string built = std::string(KORLA_BIN_DIR "/") + c.module;
    const std::u16string installed = u"C:\\Wardlet\\" + korla::text::Utf8ToUtf16(c.module);
    ASSERT_TRUE(korla::kernel::InstallProgram(built, installed));
    HMODULE module = LoadLibraryW(installed.c_str());
    ASSERT_NE(module, nullptr);
    // ReadStatusView takes its texts from the current resource module, so the loaded module is
    // made current and the English handle is kept to restore.
    HINSTANCE english = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    DeleteFileW(kDataFile);
    for (const auto& [key, value] : {std::pair{u"Status", u"128"}, {u"ValueCode", u"132"}, {u"TonerLow", u"1"}})
      Write(key, value);
    const StatusView view = ReadStatusView(kDataFile, u"P1", false);
    // The handle is put back before the module is freed, so no later lookup reaches an unloaded
    // module.
    AfxSetResourceHandle(english);
    FreeLibrary(module);
    EXPECT_EQ(std::u16string(view.texts.title), c.title);
    EXPECT_EQ(std::u16string(view.texts.text), c.text);
  }
}

// Wardlet.dat lies where every user can write: its values stay within the
// fields whatever they are.
TEST_F(StatusViewTest, ValuesOfAnyShapeStayWithinTheirFields) {
  // 500 digits overflow an int and are longer than every field.
  const std::u16string longDigits(500, u'9');
  // Percent signs in TonerRemain pass through as text: "%%%" gets one "%" added and reads "%%%%".
  // A TonerRemain longer than the field comes back cut to 63 characters with no percent sign. A
  // value code beyond an int still gives a bounded title; the row pins that exact title.
  const struct {
    std::u16string status, valueCode, tonerRemain;
    std::u16string title, toner;
  } cases[] = {
      {u"garbage", u"x1", u"%%%", u"", u"%%%%"},
      {u"1", u"-5", u"-12", u"Service call (-005)", u"-12%"},
      {u"1", u"2147483647", u"1", u"Service call (2147483647)", u"1%"},
      {u"1", longDigits, longDigits, u"Service call (-001)", std::u16string(63, u'9')},
      {longDigits, u"1", std::u16string(500, u'\u00E9'), u"", std::u16string(63, u'\u00E9')},
  };
  for (const auto& c : cases) {
    DeleteFileW(kDataFile);
    Write(u"Status", c.status);
    Write(u"ValueCode", c.valueCode);
    Write(u"TonerRemain", c.tonerRemain);
    const StatusView view = ReadStatusView(kDataFile, u"P1", false);
    // Only ten characters of each value go into the trace, so the 500-character rows stay
    // readable.
    SCOPED_TRACE(korla::text::Utf16ToUtf8(c.status.substr(0, 10) + u"/" + c.valueCode.substr(0, 10)));
    EXPECT_EQ(std::u16string(view.texts.title), c.title);
    EXPECT_EQ(std::u16string(view.texts.tonerText), c.toner);
  }
}

}  // namespace
}  // namespace korla::showdlg
