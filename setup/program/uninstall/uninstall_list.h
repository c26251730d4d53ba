// CDlg_Unistall: the uninstaller's list page (template 135): the installed
// printers of the product with their ports, and Remove one, Remove all and
// Exit. A removal is refused while a listed printer has jobs or, on a
// multifunction model, while the scan program runs.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "setup/operations/usb_ports.h"
#include "setup/program/shared/model_list.h"
#include "setup/program/uninstall/uninstall_page.h"

inline constexpr UINT IDD_UNINSTALL_LIST = 135;
inline constexpr int IDC_REMOVE_ONE = 1051;
inline constexpr int IDC_PRINTER_LIST = 1052;

class CDlg_Unistall : public CUninstallPage {
 public:
  explicit CDlg_Unistall(CUninstallerFrame* frame);

  // The local printers whose driver name begins with a model's name, once
  // per matching model; each printer that opens with full access.
  static std::vector<setup::PrinterPortRecord> CollectInstalledPrinters(const ModelList& models);
  // The jobs queued for the printer; 0 for an empty name and on any failure.
  static DWORD CountPrinterJobs(std::u16string_view printerName);
  // 3 when the configured scan mutex exists already, else 0.
  static int IsScanMutexHeld();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnRemoveAll();
  void OnRemoveOne();
  void OnExit();
  void OnListClick(NMHDR* notify, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void InitPrinterListColumns();
  void FillPrinterList();
  void StartRemoval();
  bool IsAnyPrinterBusy() const;
  bool IsScanProgramBusy() const;

  CxSkinButton m_removeAllButton;
  CxSkinButton m_exitButton;
  CxSkinButton m_removeOneButton;
  CListCtrl m_printerList;
  std::vector<setup::PrinterPortRecord> m_printers;
};
