/*
 * Builds the add-port wizard sheet and lets its pages edit the shared WizardPort through the
 * custom settings dialog. The constructor adds the pages and switches to wizard mode.
 * RunCustomSettings seeds the configuration dialog from the sheet's port and writes the dialog's
 * results back only after OK.
 */
#include "Nimbrel/port_wizard_sheet.h"

#include "Nimbrel/config_dlg.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

PortWizardPropSheet::PortWizardPropSheet(CWnd* parent, std::u16string xcvName, std::u16string monitorName)
    : CPropertySheet(IDS_WIZARD_CAPTION, parent, 0), xcvName(std::move(xcvName)), monitorName(std::move(monitorName)) {
  // The pages are members of the sheet, so they live as long as it does; they are added in the
  // order welcome, address, finish, device type, port choice.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&welcome_, &address_, &finish_, &deviceType_, &portChoice_})
    AddPage(page);
  SetWizardMode();
}

BOOL PortWizardPropSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // Retitles after the base initialisation so the caption comes from the language module rather
  // than only from the MFC resource.
  SetTitle(LoadUiString(IDS_WIZARD_CAPTION));
  return result;
}

bool PortWizardPropSheet::RunCustomSettings(CWnd* owner) {
  CConfigDlg dialog(owner);
  dialog.SetMode(kWizardMode);
  dialog.SetPortName(port.portName);
  dialog.SetXcvName(xcvName);
  dialog.SetHostText(port.hostText);
  dialog.SetAddressText(port.addressText);
  dialog.SetIpv6(port.ipv6);
  // Start records are given only when a port definition is already chosen; otherwise the dialog
  // keeps its own defaults.
  if (port.entry) {
    PORT_DATA_1 config;
    PORT_DATA_EXT ext;
    BuildWizardRecords(port, &config, &ext);
    dialog.SetStartRecords(config, ext);
  }
  // Cancel returns before any write, so port is left exactly as it was.
  if (dialog.DoModal() != IDOK) return false;
  port.entry = PortEntryFromRecord(dialog.config());
  port.deviceIndex = dialog.config().dwSNMPDevIndex;
  port.hostText = dialog.hostText();
  port.addressText = dialog.addressText();
  port.ipv6 = dialog.ipv6();
  return true;
}

}  // namespace nimbrel
