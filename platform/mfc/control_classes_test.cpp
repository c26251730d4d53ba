#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

// A dialog whose combo box chooses a security mode: each choice is copied to
// the list box with its item data and steps the progress bar.
class CControlsDlg : public CDialog {
 public:
  CControlsDlg() : CDialog(310) {}
  std::vector<std::u16string> chosen;  // "text=data" per choice
  int position = -1, lower = -1, upper = -1;
  int toolCount = -1;
  std::vector<std::u16string> rowCells;  // "name|entry|data" per row

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1009, combo_);
    DDX_Control(dx, 1010, list_);
    DDX_Control(dx, 1008, progress_);
    DDX_Control(dx, 1002, rows_);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    const struct {
      LPCWSTR text;
      DWORD_PTR data;
    } modes[] = {{u"None", 0}, {u"WEP", 1}, {u"WPA/WPA2", 2}};
    for (const auto& mode : modes) combo_.SetItemData(combo_.AddString(mode.text), mode.data);
    combo_.SetCurSel(0);
    rows_.InsertColumn(0, u"Mode", 0, 40);
    rows_.InsertColumn(1, u"Entry", 0, 60);
    progress_.SetRange32(0, 100);
    progress_.SetPos(0);
    progress_.SetStep(60);
    tip_.Create(this);
    tip_.AddTool(&combo_, u"old tip");
    tip_.UpdateTipText(u"Security mode", &combo_);
    tip_.Activate(TRUE);
    return TRUE;
  }
  void OnModeChanged() {
    const int index = combo_.GetCurSel();
    CString text;
    combo_.GetLBText(index, text);
    const std::u16string entry = std::u16string(text.View()) + u"=" + std::u16string(1, static_cast<char16_t>(u'0' + combo_.GetItemData(index)));
    list_.AddString(entry.c_str());
    progress_.StepIt();
    const int row = rows_.InsertItem(rows_.GetItemCount(), text);
    rows_.SetItemText(row, 1, entry.c_str());
    rows_.SetItemData(row, combo_.GetItemData(index));
  }
  void OnOK() override {
    for (int i = 0; i < list_.GetCount(); ++i) {
      CString text;
      list_.GetText(i, text);
      chosen.emplace_back(text.View());
    }
    CString missing = u"unchanged";
    list_.GetText(list_.GetCount(), missing);
    if (!missing.IsEmpty()) chosen.emplace_back(u"<text past the end>");
    position = progress_.GetPos();
    progress_.GetRange(lower, upper);
    toolCount = tip_.GetToolCount();
    for (int row = 0; row < rows_.GetItemCount(); ++row)
      rowCells.push_back(std::u16string(rows_.GetItemText(row, 0).View()) + u"|" +
                         std::u16string(rows_.GetItemText(row, 1).View()) + u"|" +
                         static_cast<char16_t>(u'0' + rows_.GetItemData(row)));
    CDialog::OnOK();
  }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox combo_;
  CListBox list_;
  CProgressCtrl progress_;
  CToolTipCtrl tip_;
  CListCtrl rows_;
};
BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
ON_CBN_SELCHANGE(1009, &CControlsDlg::OnModeChanged)
END_MESSAGE_MAP()

class ControlClasses : public korla::testing::MachineTest {};

TEST_F(ControlClasses, FillReadAndStepTheirControls) {
  CControlsDlg dialog;
  INT_PTR result = 0;
  std::thread ui([&] { result = dialog.DoModal(); });
  HWND window = automation::WaitForWindow(nullptr, u"Controls");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(automation::Settle(window));

  const auto combo = automation::ReadControl(window, 1009);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->items, (std::vector<std::u16string>{u"None", u"WEP", u"WPA/WPA2"}));
  EXPECT_EQ(combo->selection, 0);
  EXPECT_EQ(automation::ReadToolTip(window, 1009), std::optional<std::u16string>(u"Security mode"));

  EXPECT_TRUE(automation::ChooseItem(window, 1009, u"WPA/WPA2"));
  EXPECT_TRUE(automation::ChooseItem(window, 1009, u"WEP"));
  EXPECT_TRUE(automation::Settle(window));
  const auto list = automation::ReadControl(window, 1010);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->items, (std::vector<std::u16string>{u"WPA/WPA2=2", u"WEP=1"}));
  EXPECT_TRUE(automation::Click(window, IDOK));
  ui.join();

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.chosen, (std::vector<std::u16string>{u"WPA/WPA2=2", u"WEP=1"}));
  EXPECT_EQ(dialog.position, 20);  // two steps of 60 wrap past the end of 0..100
  EXPECT_EQ(dialog.lower, 0);
  EXPECT_EQ(dialog.upper, 100);
  EXPECT_EQ(dialog.toolCount, 1);
  EXPECT_EQ(dialog.rowCells, (std::vector<std::u16string>{u"WPA/WPA2|WPA/WPA2=2|2", u"WEP|WEP=1|1"}));
}

}  // namespace
