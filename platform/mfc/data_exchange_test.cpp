#include <gtest/gtest.h>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"

namespace {

class CExchangeDlg : public CDialog {
 public:
  CExchangeDlg() : CDialog(300) {}
  int level = 2;
  int number = -7;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Radio(dx, 1401, level);
    DDX_Text(dx, 1404, number);
  }
};

class DataExchange : public korla::testing::MachineTest {};

TEST_F(DataExchange, RadioGroupsAndNumbersTravelBothWays) {
  CExchangeDlg dialog;
  ASSERT_TRUE(dialog.Create(300));  // a modeless dialog: OnInitDialog fills the controls
  EXPECT_EQ(dialog.IsDlgButtonChecked(1403), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.IsDlgButtonChecked(1401), static_cast<UINT>(BST_UNCHECKED));
  CString shown;
  dialog.GetDlgItemText(1404, shown);
  EXPECT_EQ(std::u16string(shown.View()), u"-7");

  // The group ends at the next control that starts one: 1405 is not part of it.
  dialog.CheckRadioButton(1401, 1403, 1401);
  dialog.CheckDlgButton(1405, BST_CHECKED);
  dialog.SetDlgItemText(1404, u" 12 ");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.level, 0);
  EXPECT_EQ(dialog.number, 12);

  dialog.CheckRadioButton(1401, 1403, 0);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.level, -1);  // none chosen
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
