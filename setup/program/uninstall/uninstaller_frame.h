// What the uninstaller's pages know of the frame that shows them: what the
// user chose to remove, and the page switches they ask for. The frame
// implements it; no page knows the frame's class, so the frame stands above
// its pages.
#pragma once

#include <string>

#include "setup/program/shared/setup_frame.h"

class CUninstallerFrame : public CSetupFrame {
 public:
  using CSetupFrame::CSetupFrame;

  // The list page again, where the user may close: the removal could not start.
  virtual void ShowListPage() = 0;
  // The progress page, which starts the removal.
  virtual void ShowProgressPage() = 0;
  virtual void ShowFinishedPage() = 0;
  // Frees the language module and removes the uninstaller's folder tree
  // below the system folder; the running program stays for the batch.
  virtual void RemoveUninstallerFolder() = 0;

  int m_bSelfDelete = 0;
  int m_bRemoveAll = 1;
  std::u16string m_strPrinterName;
  int m_nSameDriverCount = 0;
  std::u16string m_strDriverName;
};
