// What the installer's pages know of the frame that shows them: the run's
// facts they read and fill in, and the page switches, checks and searches
// they ask for. The frame implements it; no page knows the frame's class,
// so the frame stands above its pages.
#pragma once

#include <vector>

#include "setup/operations/printer_discovery.h"
#include "setup/program/install/steps/install_choice.h"
#include "setup/program/shared/language_list.h"
#include "setup/program/shared/setup_frame.h"

class CInstallerFrame : public CSetupFrame {
 public:
  using CSetupFrame::CSetupFrame;

  // Page switches: each takes the frame to the state of the page it shows;
  // hiding the page that asked is that page's own business.
  // The choice page, made now when the USB-only page came first.
  virtual void ShowChoicePage() = 0;
  // The search page of a network install.
  virtual void ShowSearchPage() = 0;
  virtual void ShowPrinterListPage() = 0;
  virtual void ShowInstallPage() = 0;
  virtual void ShowCompletePage() = 0;

  // Install for a USB printer of m_szModel: straight on when one is attached,
  // else after the user agreed to go on without; 1 when the install page shows.
  virtual int InstallForUsb() = 0;
  // One network search for printers of m_szModel into m_foundPrinters, each
  // named as it will be installed; runs on the search pages' worker threads.
  virtual void SearchNetworkPrinters() = 0;
  // Ends the frame and starts a new installer in that language; 1 when it
  // did, 0 on pages past the first.
  virtual int RelaunchWithLanguage(LPCWSTR languageKey) = 0;
  // The package and disk checks before an install, each with its message.
  virtual int CheckInstallPrerequisites() = 0;
  virtual void OpenUserGuide() = 0;
  // The licence of the run's language in the modal licence window.
  virtual void ShowLicence() = 0;
  // What the install sequence reads, taken when the install page starts it.
  virtual InstallChoice InstallChoiceMade() const = 0;

  WCHAR m_szModel[260] = {};
  int m_nConnection = CONNECTION_USB;
  int m_bUsbPrinterFound = 0;
  // Printers the network search found, and those the user ticked on the
  // printer list page (their third text then names the TCP/IP port when the
  // configuration asks for one).
  std::vector<setup::FoundPrinterRecord> m_foundPrinters;
  std::vector<setup::FoundPrinterRecord> m_chosenPrinters;
  LanguageList m_languages;
  BYTE m_bInstalledBefore = 0;
};
