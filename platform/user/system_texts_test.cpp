// The system's own windows in the machine's user-interface language: on a
// Chinese machine a message box, a property sheet's frame and a window menu
// speak Chinese, whatever language the program's own texts are in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/property_sheet.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

std::u16string TextOf(HWND window, int id) {
  const auto control = automation::ReadControl(window, id);
  return control ? control->text : u"<none>";
}

class SystemTextsTest : public PersonTest {
 protected:
  void Speak(LANGID language) {
    machine::Facts facts = machine::GetFacts();
    facts.uiLanguage = language;
    machine_.SetFacts(facts);
  }
};

TEST_F(SystemTextsTest, AMessageBoxsButtonsAndCaptionFollowTheMachinesLanguage) {
  struct Case {
    LANGID language;
    std::u16string yes, no, cancel, caption;
    const char* picture;
  } cases[] = {
      {0x0409, u"&Yes", u"&No", u"Cancel", u"Error", nullptr},
      {0x0804, u"\u662F(&Y)", u"\u5426(&N)", u"\u53D6\u6D88", u"\u9519\u8BEF", "chinese_question_box.png"},
  };
  for (const Case& c : cases) {
    Speak(c.language);
    Person([this, &c] {
      HWND box = automation::WaitForWindow(WC_DIALOG, c.caption.c_str());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(TextOf(box, IDYES), c.yes);
      EXPECT_EQ(TextOf(box, IDNO), c.no);
      EXPECT_EQ(TextOf(box, IDCANCEL), c.cancel);
      if (c.picture) {
        EXPECT_TRUE(LooksAsExpected(box, machine_.root(), c.picture));
      }
      EXPECT_TRUE(automation::AnswerMessageBox(box, IDNO));
    });
    // No caption given: the system's word for an error.
    EXPECT_EQ(MessageBoxW(nullptr, u"Print the second side?", nullptr, MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    WaitForPerson();
  }
}

TEST_F(SystemTextsTest, APropertySheetsFrameAndAWindowMenuFollowTheMachinesLanguage) {
  Speak(0x0804);
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE | PSP_HASHELP;
  page.pszTemplate = MAKEINTRESOURCEW(210);
  page.pszTitle = u"\u8BBE\u5907";  // 设备: the program's own page, in its language
  page.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE;
  header.pszCaption = u"Office";
  header.nPages = 1;
  header.ppsp = &page;
  Person([this] {
    HWND sheet = automation::WaitForWindow(WC_DIALOG, u"Office \u5C5E\u6027");  // Office 属性
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(TextOf(sheet, IDOK), u"\u786E\u5B9A");              // 确定
    EXPECT_EQ(TextOf(sheet, IDCANCEL), u"\u53D6\u6D88");          // 取消
    EXPECT_EQ(TextOf(sheet, ID_APPLY_NOW), u"\u5E94\u7528(&A)");  // 应用
    EXPECT_EQ(TextOf(sheet, IDHELP), u"\u5E2E\u52A9(&H)");        // 帮助
    EXPECT_TRUE(LooksAsExpected(sheet, machine_.root(), "chinese_property_sheet.png"));
    std::vector<std::u16string> menu;
    for (const auto& entry : automation::ReadSystemMenu(sheet)) menu.push_back(entry.text);
    EXPECT_EQ(menu, (std::vector<std::u16string>{u"\u79FB\u52A8(&M)", u"", u"\u5173\u95ED(&C)\tAlt+F4"}));  // 移动, 关闭
    EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(PropertySheetW(&header), 0);
  WaitForPerson();
}

}  // namespace
}  // namespace korla::user::testing
