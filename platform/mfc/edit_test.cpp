// CEdit in a dialog: a key edit whose characters pass a filter that sends
// the clipboard keys on as WM_COPY, WM_PASTE and WM_CUT, shown in plain text
// on request, and read-only terms scrolled line by line.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

bool AllowedText(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] >= 0xA0) return false;
  return true;
}

// Printable ASCII is typed; Ctrl+C, Ctrl+V and Ctrl+X reach the clipboard;
// a paste that brings other characters is taken back; the rest is dropped.
class CKeyEdit : public CEdit {
 protected:
  void OnChar(UINT c, UINT repeat, UINT flags) {
    CString before;
    GetWindowText(before);
    if (c >= 0x20 && c <= 0x7F) {
      CEdit::OnChar(c, repeat, flags);
      return;
    }
    if (c == 3) Copy();
    if (c == 22) Paste();
    if (c == 24) Cut();
    CString after;
    GetWindowText(after);
    if (!AllowedText(after)) {
      SetWindowText(before);
      SetSel(before.GetLength(), before.GetLength());
      return;
    }
    if (c == 8) CEdit::OnChar(c, repeat, flags);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

class CKeyDlg : public CDialog {
 public:
  CKeyDlg() : CDialog(320) {}
  WCHAR remembered = 0;
  std::u16string key;
  int firstVisible = -1, lines = -1;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1003, key_);
    DDX_Control(dx, 1004, terms_);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    key_.LimitText(26);
    remembered = key_.GetPasswordChar();
    std::u16string terms = u"Terms";
    for (char16_t c = u'a'; c <= u'p'; ++c) terms += u"\r\nTerm " + std::u16string(1, c);
    terms_.SetWindowText(terms.c_str());
    key_.SetFocus();
    return FALSE;
  }
  void OnShowKey() {
    key_.SetPasswordChar(IsDlgButtonChecked(1001) ? 0 : remembered);
    key_.Invalidate();
  }
  void OnOK() override {
    CString text;
    key_.GetWindowText(text);
    key = std::u16string(text.View());
    firstVisible = terms_.GetFirstVisibleLine();
    lines = terms_.GetLineCount();
    CDialog::OnOK();
  }
  DECLARE_MESSAGE_MAP()

 private:
  CKeyEdit key_;
  CEdit terms_;
};
BEGIN_MESSAGE_MAP(CKeyDlg, CDialog)
ON_BN_CLICKED(1001, &CKeyDlg::OnShowKey)
END_MESSAGE_MAP()

class EditClass : public korla::testing::MachineTest {};

TEST_F(EditClass, AKeyEditFiltersItsCharactersAndGuardsItsPassword) {
  CKeyDlg dialog;
  INT_PTR result = 0;
  std::thread ui([&] { result = dialog.DoModal(); });
  HWND window = automation::WaitForWindow(nullptr, u"Key");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(automation::SetClipboardText(u"before"));

  EXPECT_TRUE(automation::Type(window, u"abc\u00e9d"));
  EXPECT_EQ(automation::ReadControl(window, 1003)->text, u"abcd") << "the filter drops what is not ASCII";
  EXPECT_TRUE(automation::PressKey(window, VK_HOME, automation::kShift));
  EXPECT_TRUE(automation::PressKey(window, 'C', automation::kControl));
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"before")) << "a password is not copied";

  EXPECT_TRUE(automation::Check(window, 1001, BST_CHECKED));
  EXPECT_EQ(SendMessageW(GetDlgItem(window, 1003), EM_GETPASSWORDCHAR, 0, 0), 0);
  SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, 1003)), TRUE);
  EXPECT_TRUE(automation::PressKey(window, 'X', automation::kControl));
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"abcd")) << "shown in plain text, the key is cut";
  EXPECT_EQ(automation::ReadControl(window, 1003)->text, u"");

  ASSERT_TRUE(automation::SetClipboardText(u"caf\u00e9"));
  EXPECT_TRUE(automation::Type(window, u"k"));
  EXPECT_TRUE(automation::PressKey(window, 'V', automation::kControl));
  EXPECT_EQ(automation::ReadControl(window, 1003)->text, u"k") << "the paste is taken back";
  ASSERT_TRUE(automation::SetClipboardText(u"ey"));
  EXPECT_TRUE(automation::PressKey(window, 'V', automation::kControl));
  EXPECT_EQ(automation::ReadControl(window, 1003)->text, u"key");

  EXPECT_TRUE(automation::Scroll(window, 1004, SB_VERT, SB_PAGEDOWN));
  const int scrolled = automation::ReadControl(window, 1004)->verticalScroll;
  EXPECT_GT(scrolled, 0);
  EXPECT_TRUE(automation::Click(window, IDOK));
  ui.join();

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.remembered, u'*');
  EXPECT_EQ(dialog.key, u"key");
  EXPECT_EQ(dialog.firstVisible, scrolled);
  EXPECT_EQ(dialog.lines, 17);
}

}  // namespace
