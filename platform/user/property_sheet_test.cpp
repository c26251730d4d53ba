// A wizard and a printer driver's property sheet, driven as a person would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/temp_machine.h"
#include "platform/kernel/module.h"
#include "platform/resources/activation_context.h"
#include "platform/user/automation.h"
#include "platform/user/compstui.h"
#include "platform/user/controls.h"
#include "platform/user/message.h"
#include "platform/user/user_test_support.h"
#include "platform/user/window.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// Each test's callbacks append here in order, and the whole list is compared against an expected
// trace.
std::vector<std::string> events;
// Holds the name accepted when the page is left, whatever happens later.
std::u16string savedName;

// Serves all three wizard pages. The page index, taken from the description's lParam, picks the
// buttons, and only page 1 checks its edit box 2001.
INT_PTR CALLBACK WizardPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stores the index in DWLP_USER so the later notifications, which carry no page description,
    // can find it.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  if (message == WM_DESTROY) events.push_back("destroy page " + std::to_string(GetWindowLongPtrW(page, DWLP_USER)));
  if (message != WM_NOTIFY) return FALSE;
  auto index = GetWindowLongPtrW(page, DWLP_USER);
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE: {
      // Indexed by page: 0 gets Next only, 1 gets Back and Next, and 2 gets Back and Finish. The
      // message is posted, so the buttons change after the notification returns.
      static constexpr DWORD kButtons[] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH};
      PostMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(kButtons[index]));
      events.push_back("active " + std::to_string(index));
      return TRUE;
    }
    case PSN_KILLACTIVE: {
      events.push_back("kill " + std::to_string(index));
      // Pages 0 and 2 never refuse being left.
      if (index != 1) return FALSE;
      WCHAR name[64]{};
      GetDlgItemTextW(page, 2001, name, 64);
      // A name starting with '?' keeps the wizard on the page, because DWLP_MSGRESULT is set to 1
      // (PSNRET_INVALID). Any other name is saved and allows the move.
      bool refused = name[0] == u'?';
      if (!refused) savedName = name;
      SetWindowLongPtrW(page, DWLP_MSGRESULT, refused);
      return TRUE;
    }
    case PSN_WIZNEXT:
      if (index == 1 && GetWindowTextLengthW(GetDlgItem(page, 2001)) == 0) {
        // -1 keeps the wizard on the page before PSN_KILLACTIVE is sent, so an empty name logs no
        // "kill 1".
        SetWindowLongPtrW(page, DWLP_MSGRESULT, -1);  // a name first
        return TRUE;
      }
      return FALSE;
    case PSN_WIZFINISH: {
      WCHAR name[64];
      GetDlgItemTextW(GetParent(page), 2001, name, 64);
      events.push_back("finish");
      return FALSE;
    }
  }
  return FALSE;
}

// The message indexes kNames, since PSPCB_ADDREF, PSPCB_RELEASE and PSPCB_CREATE are 0, 1 and 2.
// Returning 1 for create lets the page window be made.
UINT CALLBACK PageCallback(HWND, UINT message, LPPROPSHEETPAGEW page) {
  static const char* const kNames[] = {"addref", "release", "create"};
  events.push_back(std::string(kNames[message]) + " " + std::to_string(page->lParam));
  return message == PSPCB_CREATE ? 1 : 0;
}

class PropertySheetTest : public PersonTest {
 protected:
  // The logs are globals shared by every test, so each test starts empty.
  void SetUp() override { events.clear(); }
};

TEST_F(PropertySheetTest, AWizardGoesForwardAndBackAndFinishes) {
  PROPSHEETPAGEW pages[3]{};
  for (int i = 0; i < 3; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].dwFlags = PSP_USECALLBACK;
    // Pages 0 to 2 use dialog templates 200 to 202.
    pages[i].pszTemplate = MAKEINTRESOURCEW(200 + i);
    pages[i].pfnDlgProc = WizardPageProc;
    pages[i].lParam = i;
    pages[i].pfnCallback = PageCallback;
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
  header.pszCaption = u"Setup Wizard";
  header.nPages = 3;
  header.ppsp = pages;
  // The lambda acts on the sheet from outside while PropertySheetW, below, runs its modal loop.
  Person([] {
    HWND sheet = automation::WaitForWindow(WC_DIALOG, u"Setup Wizard");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(automation::Settle(sheet));
    // Page 0 asked for Next only, so Back starts disabled.
    EXPECT_FALSE(automation::ReadControl(sheet, ID_WIZBACK)->enabled);
    EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
    // The click itself succeeds, but PSN_WIZNEXT refuses because edit box 2001 is empty.
    EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT)) << "refused: no name yet";
    EXPECT_TRUE(automation::ReadControl(sheet, 2001)->visible) << "still on the name page";
    EXPECT_TRUE(automation::SetText(sheet, 2001, u"?"));
    // The '?' name passes PSN_WIZNEXT, which only checks for text, and is then refused by
    // PSN_KILLACTIVE.
    EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
    EXPECT_TRUE(automation::ReadControl(sheet, 2001)->visible) << "the page refused on PSN_KILLACTIVE";
    EXPECT_TRUE(automation::SetText(sheet, 2001, u"Office"));
    EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
    EXPECT_TRUE(automation::Settle(sheet));
    EXPECT_TRUE(automation::ReadControl(sheet, ID_WIZFINISH)->visible);
    EXPECT_FALSE(automation::ReadControl(sheet, ID_WIZNEXT)->visible);
    // Going back and forth again logs "kill 2", "active 1", "kill 1", "active 2". Page 1 is left
    // with "Office" still in its box, so it is accepted.
    EXPECT_TRUE(automation::Click(sheet, ID_WIZBACK));
    EXPECT_TRUE(automation::Click(sheet, ID_WIZNEXT));
    EXPECT_TRUE(automation::Settle(sheet));
    EXPECT_TRUE(automation::Click(sheet, ID_WIZFINISH));
  });
  EXPECT_EQ(PropertySheetW(&header), 1);
  // All three pages hear addref when the sheet starts, but each hears create only when first
  // shown. The empty-name click adds nothing, and the '?' click adds one refused "kill 1". After
  // finish, the page windows are destroyed from last to first, and the pages are then released in
  // order.
  std::vector<std::string> expected{"addref 0", "addref 1", "addref 2", "create 0", "active 0", "kill 0",
                                    "create 1", "active 1", "kill 1", "kill 1", "create 2", "active 2",
                                    "kill 2", "active 1", "kill 1", "active 2", "finish",
                                    "destroy page 2", "destroy page 1", "destroy page 0", "release 0",
                                    "release 1", "release 2"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(savedName, u"Office") << "saved when the page was left";
}

// Saved at INIT so the page procedure can call pfnComPropSheet later; the host's info lives until
// CommonPropertySheetUIW returns.
PPROPSHEETUI_INFO hostInfo = nullptr;
HANDLE pageContext = nullptr;  // the activation context the driver gives its page
// Records the context that is active while the page handles WM_INITDIALOG.
HANDLE contextAtCreation = nullptr;

INT_PTR CALLBACK DevicePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      EXPECT_EQ(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam, 42);
      // GetCurrentActCtx adds a reference, which is dropped at once; the handle is kept only for
      // comparison.
      GetCurrentActCtx(&contextAtCreation);
      if (contextAtCreation) ReleaseActCtx(contextAtCreation);
      return TRUE;
    case WM_COMMAND:
      // Checking box 2101 reports a change with the page handle in wParam, which enables Apply.
      if (LOWORD(wParam) == 2101) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_HELP) events.push_back("help");
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
        events.push_back("apply");
        // The call re-enters DriverSheet with SET_RESULT before this page's answer is set.
        hostInfo->pfnComPropSheet(hostInfo->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

LONG CALLBACK DriverSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      events.push_back("init");
      hostInfo = info;
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      // PSP_HASHELP enables the sheet's Help button for this page, and PSP_USEFUSIONCONTEXT makes
      // the page use hActCtx.
      page.dwFlags = PSP_USETITLE | PSP_USECALLBACK | PSP_HASHELP | PSP_USEFUSIONCONTEXT;
      page.pszTemplate = MAKEINTRESOURCEW(210);
      page.pszTitle = u"Device";
      page.pfnDlgProc = DevicePageProc;
      page.lParam = 42;
      page.pfnCallback = PageCallback;
      page.hActCtx = pageContext;
      // If the page is not added, the start fails with -1, and the host destroys whatever was
      // added and calls DESTROY.
      if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0))
        return -1;
      PROPSHEETPAGEW plain{};  // a page without help
      plain.dwSize = sizeof plain;
      plain.dwFlags = PSP_USETITLE;
      plain.pszTemplate = MAKEINTRESOURCEW(210);
      plain.pszTitle = u"Plain";
      // Without PSP_USECALLBACK this page logs no addref or release, which is why the expected
      // trace names only page 42.
      plain.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
      if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&plain), 0))
        return -1;
      // Checked at DESTROY to show that the same info reaches every call.
      info->UserData = 7;
      info->Result = 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      // The host turns this into PSH_PROPTITLE, giving the caption "Korla Printer Properties" that
      // the person waits for.
      header->Flags = PSUIHDRF_PROPTITLE;
      header->pTitle = const_cast<LPWSTR>(u"Korla Printer");
      header->hInst = GetModuleHandleW(nullptr);
      // Without PSUIHDRF_USEHICON, the host passes this id as PSH_USEICONID.
      header->IconID = 64082;
      events.push_back("header");
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      // The host copies Result into the caller's DWORD after DESTROY.
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      events.push_back("set result");
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      EXPECT_EQ(info->UserData, 7u);
      events.push_back("destroy");
      return 1;
  }
  // Any other reason fails with -1.
  return -1;
}

TEST_F(PropertySheetTest, APrinterDriversSheetRunsThroughTheHost) {
  // Makes a context from resource 2 of this program's module.
  ACTCTXW request{sizeof(ACTCTXW), ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID, nullptr, 0, 0,
                  nullptr, MAKEINTRESOURCEW(2), nullptr, GetModuleHandleW(nullptr)};
  pageContext = CreateActCtxW(&request);
  ASSERT_NE(pageContext, INVALID_HANDLE_VALUE);
  Person([] {
    HWND sheet = automation::WaitForWindow(WC_DIALOG, u"Korla Printer Properties");
    ASSERT_NE(sheet, nullptr);
    // Apply stays disabled until a page sends PSM_CHANGED.
    EXPECT_FALSE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled);
    auto tabs = automation::ReadControl(sheet, IDC_TABCONTROL);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->items, (std::vector<std::u16string>{u"Device", u"Plain"}));
    EXPECT_EQ(tabs->selection, 0);
    // The icon comes from the header's IconID.
    EXPECT_NE(SendMessageW(sheet, WM_GETICON, ICON_BIG, 0), 0) << "the header's icon";
    EXPECT_NE(SendMessageW(sheet, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_TRUE(automation::ReadControl(sheet, IDHELP)->enabled) << "the page has help";
    // The click sends PSN_HELP to the Device page, which logs "help".
    EXPECT_TRUE(automation::Click(sheet, IDHELP));
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Plain"));
    EXPECT_FALSE(automation::ReadControl(sheet, IDHELP)->enabled) << "this page has none";
    EXPECT_TRUE(automation::ChooseItem(sheet, IDC_TABCONTROL, u"Device"));
    EXPECT_TRUE(automation::Check(sheet, 2101, BST_CHECKED));
    EXPECT_TRUE(automation::ReadControl(sheet, ID_APPLY_NOW)->enabled) << "PSM_CHANGED enables Apply";
    // OK sends PSN_APPLY to the changed page, which logs "apply" and "set result". The sheet then
    // ends with a positive result, so the host returns CPSUI_OK.
    EXPECT_TRUE(automation::Click(sheet, IDOK));
  });
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, DriverSheet, 0, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  // "addref 42" comes before "header" because the page was made during INIT. "release 42" comes
  // before "destroy" because the sheet releases its pages before the host calls DESTROY.
  std::vector<std::string> expected{"init", "addref 42", "header", "create 42", "help", "apply", "set result", "release 42", "destroy"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(contextAtCreation, pageContext) << "the page was made in its activation context";
  ReleaseActCtx(pageContext);
}

// The failed INIT adds no page, so the header reason is never asked for and nothing logs "other".
TEST_F(PropertySheetTest, ASheetFunctionThatFailsItsStartGetsDestroyOnly) {
  auto failing = [](PPROPSHEETUI_INFO info, LPARAM) -> LONG {
    events.push_back(info->Reason == PROPSHEETUI_REASON_INIT ? "init" : info->Reason == PROPSHEETUI_REASON_DESTROY ? "destroy" : "other");
    return info->Reason == PROPSHEETUI_REASON_INIT ? -1 : 1;
  };
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, failing, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "destroy"}));
  // A header with no pages is refused with -1.
  PROPSHEETHEADERW empty{};
  empty.dwSize = sizeof empty;
  EXPECT_EQ(PropertySheetW(&empty), -1);
}

}  // namespace
}  // namespace korla::user::testing
