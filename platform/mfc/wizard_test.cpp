#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

// What the pages did, in order.
using Log = std::vector<std::string>;

class CNamePage : public CPropertyPage {
 public:
  explicit CNamePage(Log& log) : CPropertyPage(201), log_(log) {}
  CString name;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 1101, name); }
  BOOL OnSetActive() override {
    log_.push_back("name shown");
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  LRESULT OnWizardNext() override {
    UpdateData(TRUE);
    log_.push_back(name.IsEmpty() ? "name: stay" : "name: next");
    return name.IsEmpty() ? -1 : 0;
  }

 private:
  Log& log_;
};

class COptionsPage : public CPropertyPage {
 public:
  explicit COptionsPage(Log& log) : CPropertyPage(202), log_(log) {}
  int shared = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 1201, shared); }
  BOOL OnSetActive() override {
    log_.push_back("options shown");
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
  }
  LRESULT OnWizardBack() override {
    log_.push_back("options: back");
    return 0;
  }
  LRESULT OnWizardNext() override {
    UpdateData(TRUE);
    log_.push_back("options: next");
    return 203;  // by template id
  }

 private:
  Log& log_;
};

class CDonePage : public CPropertyPage {
 public:
  explicit CDonePage(Log& log) : CPropertyPage(203), log_(log) {}

 protected:
  BOOL OnSetActive() override {
    log_.push_back("done shown");
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnWizardFinish() override {
    log_.push_back("done: finish");
    return TRUE;
  }

 private:
  Log& log_;
};

class CTestWizard : public CPropertySheet {
 public:
  CTestWizard() : CPropertySheet(u"") {}
  BOOL OnInitDialog() override {
    SetTitle(u"Wizard test");
    return CPropertySheet::OnInitDialog();
  }
};

class Wizard : public korla::testing::MachineTest {
 protected:
  static std::u16string TextOf(HWND sheet, int id) {
    const auto control = automation::ReadControl(sheet, id);
    return control ? control->text : u"<none>";
  }
  static bool Shows(HWND sheet, int id) {
    return automation::WaitFor([&] {
      const auto control = automation::ReadControl(sheet, id);
      return control && control->visible;
    });
  }
};

TEST_F(Wizard, StepsThroughItsPagesWithTheirAnswers) {
  Log log;
  INT_PTR result = 0;
  CString name;
  int shared = -1;
  std::thread ui([&] {
    CNamePage first(log);
    COptionsPage second(log);
    CDonePage third(log);
    CTestWizard wizard;
    wizard.AddPage(&first);
    wizard.AddPage(&second);
    wizard.AddPage(&third);
    wizard.SetWizardMode();
    result = wizard.DoModal();
    name = first.name;
    shared = second.shared;
  });
  HWND sheet = automation::WaitForWindow(nullptr, u"Wizard test");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(Shows(sheet, 1101));

  EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));  // no name yet: stays
  EXPECT_TRUE(automation::Settle(sheet));
  EXPECT_TRUE(Shows(sheet, 1101));
  EXPECT_TRUE(automation::SetText(sheet, 1101, u"Carol"));
  EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
  EXPECT_TRUE(Shows(sheet, 1201));
  EXPECT_TRUE(automation::Click(sheet, ID_WIZBACK));
  EXPECT_TRUE(Shows(sheet, 1101));
  EXPECT_EQ(TextOf(sheet, 1101), u"Carol");
  EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
  EXPECT_TRUE(Shows(sheet, 1201));
  EXPECT_TRUE(automation::Check(sheet, 1201, BST_CHECKED));
  EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
  EXPECT_TRUE(Shows(sheet, 1301));
  EXPECT_TRUE(automation::Click(sheet, ID_WIZFINISH));
  ui.join();

  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(std::u16string(name.View()), u"Carol");
  EXPECT_EQ(shared, BST_CHECKED);
  EXPECT_EQ(log, (Log{"name shown", "name: stay", "name: next", "options shown", "options: back", "name shown",
                      "name: next", "options shown", "options: next", "done shown", "done: finish"}));
}

TEST_F(Wizard, CancelEndsIt) {
  Log log;
  INT_PTR result = 0;
  std::thread ui([&] {
    CNamePage first(log);
    CTestWizard wizard;
    wizard.AddPage(&first);
    wizard.SetWizardMode();
    result = wizard.DoModal();
  });
  HWND sheet = automation::WaitForWindow(nullptr, u"Wizard test");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(automation::Click(sheet, IDCANCEL));
  ui.join();
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
