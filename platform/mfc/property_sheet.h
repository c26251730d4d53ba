// CPropertySheet and CPropertyPage: a property sheet or wizard whose pages
// are dialogs of the class library. Each page hears of the sheet's steps
// through its virtual members (OnSetActive, OnKillActive, OnWizardNext...);
// by default a page exchanges its data when it is left and shown again.
#pragma once

#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/user/property_sheet.h"

class CPropertySheet;

class KORLA_EXPORT CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // TRUE to be shown.
  virtual BOOL OnSetActive();
  // TRUE to let the sheet leave the page.
  virtual BOOL OnKillActive();
  // 0 for the next (or previous) page, -1 to stay, or the template id of the page to go to.
  virtual LRESULT OnWizardNext();
  virtual LRESULT OnWizardBack();
  // TRUE to let the wizard finish.
  virtual BOOL OnWizardFinish();
  // TRUE when the changes are taken (OK or Apply Now).
  virtual BOOL OnApply();
  virtual void OnReset();
  // TRUE to let the user cancel.
  virtual BOOL OnQueryCancel();
  // A page does not end itself: the sheet's buttons end the sheet.
  void OnOK() override;
  void OnCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void SetModified(BOOL changed = TRUE);
  CPropertySheet* GetSheet() const { return sheet_; }

  PROPSHEETPAGEW m_psp{};

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  bool firstSetActive_ = true;
  CString caption_;
};

class KORLA_EXPORT CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

  void AddPage(CPropertyPage* page);
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  // ID_WIZFINISH or IDOK when the user finished or took the changes, else IDCANCEL.
  virtual INT_PTR DoModal();
  // Once the sheet's window exists, before it is shown.
  virtual BOOL OnInitDialog();

  void SetWizardButtons(DWORD buttons) { SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons)); }
  void SetFinishText(LPCWSTR text) { SendMessage(PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(text)); }
  void SetTitle(LPCWSTR title) { SetWindowText(title); }
  BOOL SetActivePage(int index) { return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;

  PROPSHEETHEADERW m_psh{};
  CWnd* m_pParentWnd = nullptr;

 private:
  static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM);
  std::vector<CPropertyPage*> pages_;
  CString caption_;
};
