// The add-port wizard: its five pages and what they find out on the way to
// creating one port on the product's TCP/IP port monitor.
#pragma once

#include <string>

#include "Nimbrel/port_catalog.h"
#include "Nimbrel/wizard_pages.h"
#include "Nimbrel/wizard_records.h"

namespace nimbrel {

class PortWizardPropSheet : public CPropertySheet {
 public:
  PortWizardPropSheet(CWnd* parent, std::u16string xcvName, std::u16string monitorName);
  BOOL OnInitDialog() override;

  // Runs the custom settings dialog from the port in force (the defaults
  // when there is none); after OK its settings are the chosen port. TRUE
  // after OK.
  bool RunCustomSettings(CWnd* owner);

  const std::u16string xcvName;  // the monitor's transceive name
  const std::u16string monitorName;
  WizardPort port;
  std::u16string adapterName;  // display name of the adapter found or chosen
  const CAdapterEntry* adapter = nullptr;
  CPortCatalog catalog;
  bool snmpAnswered = false;
  UINT previousPage = kWelcomePage;  // the page that led to the Finish page
  DWORD createError = ERROR_SUCCESS;  // of the creation on Finish

 private:
  WelcomePage welcome_;
  AddPortPage address_;
  FinishPage finish_;
  AddPortInfoReqPage deviceType_;
  SelectPortPage portChoice_;
};

}  // namespace nimbrel
