// The Wi-Fi wizard, dialog 140: the frame the program runs modally. It makes
// its four pages as hidden child dialogs over a placeholder, shows one at a
// time, and owns the navigation buttons the pages enable, hide and relabel.
#pragma once

#include <memory>
#include <vector>

#include "Aerobind/static_trans.h"
#include "platform/mfc/mfc.h"

namespace aerobind {

// The frame's controls.
inline constexpr int kBannerId = 1013;
inline constexpr int kPlaceholderId = 1017;
inline constexpr int kBackId = 1018;
inline constexpr int kCancelId = 1019;
inline constexpr int kNextId = 1020;
inline constexpr int kFinishId = 1021;
inline constexpr int kPrintId = 1022;
inline constexpr int kRefreshId = 1023;
inline constexpr int kHeadingId = 1024;

// EnableWizardButtons bits; 16 belongs to no button.
inline constexpr UINT kBackButton = 1, kNextButton = 2, kFinishButton = 4, kPrintButton = 8, kNoButton = 16,
                      kRefreshButton = 32;

// Pages and their numbers in the page list.
inline constexpr int kListPage = 1, kSecurityPage = 2, kProgressPage = 3, kResultPage = 4;

// Posted by the progress page's watchdog once the attempt's result is stored.
inline constexpr UINT WM_ATTEMPT_ENDED = WM_APP + 1;

class CSSIDListDlg;

class CMyWizard : public CDialog {
 public:
  static constexpr UINT kTemplate = 140;
  CMyWizard();
  ~CMyWizard() override;

  CString m_caption;  // from the command line; empty when none was given

  void ShowPage(int number);
  // Enables each of the five buttons by its bit and disables the others.
  void EnableWizardButtons(UINT mask);
  void ShowButton(int id, bool shown);
  void EnableButton(int id, bool enabled);
  // The result page's heading; repaints the frame and the heading.
  void SetHeading(LPCWSTR text);
  // What a click on Next does.
  void PressNext();
  // The question whether to cancel; true for OK.
  bool ConfirmCancel();
  // A box of the frame: empty caption, right to left by the system's locale.
  int ShowMessage(UINT textId, UINT type);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* message) override;
  void OnClose();
  void OnBack();
  void OnNextClicked() { PressNext(); }
  void OnCancelClicked();
  void OnFinish();
  void OnPrint();
  void OnRefresh();
  BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(icon_); }
  LRESULT OnAttemptEnded(WPARAM, LPARAM);

 private:
  struct PageNode {
    int number;
    CPropertyPage* page;
  };
  CPropertyPage* CurrentPage() const { return current_ ? current_->page : nullptr; }
  int CurrentNumber() const { return current_ ? current_->number : 0; }

  HICON icon_ = nullptr;
  CStatic banner_;
  CStaticTrans heading_;
  RECT pageRect_{};
  std::vector<std::unique_ptr<CPropertyPage>> pages_;
  std::vector<PageNode> pageList_;
  const PageNode* current_ = nullptr;
  CSSIDListDlg* listPage_ = nullptr;

  DECLARE_MESSAGE_MAP()
};

}  // namespace aerobind
