/*
 * Runs the wizard's last page. It shows a summary of the port about to be made and, on Finish,
 * creates it. OnSetActive fills the summary from the sheet's shared port data and, when a
 * catalogue entry was found, from that entry. OnWizardFinish builds the two port records and asks
 * the monitor to create the port. It leaves the result in sheet.createError, which AddPortUI turns
 * into its return value.
 */
#include <string>

#include "Nimbrel/port_commands.h"
#include "Nimbrel/port_wizard_sheet.h"
#include "Nimbrel/ui_text.h"
#include "platform/kernel/text.h"

namespace nimbrel {

namespace {

enum Control : int { kSnmpText = 1020, kProtocolText = 1021, kHostText = 1022, kPortName = 1023, kAdapterText = 1024 };

// A string of the language module, or the fallback when it has none.
std::u16string UiStringOr(UINT id, const char16_t* fallback) {
  const CString text = LoadUiString(id);
  return text.IsEmpty() ? fallback : std::u16string(static_cast<LPCWSTR>(text));
}

std::u16string ProtocolText(std::u16string_view protocol, DWORD portNumber) {
  return std::u16string(protocol) + u",Port " + korla::text::Utf8ToUtf16(std::to_string(portNumber));
}

}  // namespace

BOOL FinishPage::OnInitDialog() {
  WizardPage::OnInitDialog();
  SetTitle(1000, kFinishPage, 16);
  SetTexts({{1013, 116}, {1014, 117}, {1015, 118}, {1016, 119}, {1017, 120}, {1018, 121}, {1019, 122}});
  SetDlgItemText(kSnmpText, u"Yes");
  SetDlgItemText(kProtocolText, u"RAW,Port 9100");
  SetDlgItemText(kAdapterText, u"Unknown Adaptor Type");
  return TRUE;
}

BOOL FinishPage::OnSetActive() {
  PortWizardPropSheet& sheet = Sheet();
  sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  const std::u16string yes = UiStringOr(IDS_YES, u"YES"), no = UiStringOr(IDS_NO, u"NO");
  std::u16string snmp = yes, protocol = u"RAW,Port 9100", adapter;
  // Without a catalogue entry the summary shows SNMP on, RAW on port 9100, and an empty adapter
  // text.
  if (auto& entry = sheet.port.entry) {
    // An SNMP value of "?" takes its answer from sheet.snmpAnswered instead of from the entry.
    if (entry->snmp == u"?")
      snmp = sheet.snmpAnswered ? u"Yes" : u"No";
    else
      snmp = entry->snmp == u"Yes" ? yes : no;
    // The port number is written back into the entry, so the text shown here and the records built
    // on Finish both use it.
    entry->portNumber = PortNumberOf(*entry);
    protocol = ProtocolText(entry->protocol, entry->portNumber);
    adapter = sheet.adapterName + u" " + entry->name;
  }
  SetDlgItemText(kSnmpText, snmp.c_str());
  SetDlgItemText(kProtocolText, protocol.c_str());
  SetDlgItemText(kHostText, sheet.port.hostText.c_str());
  SetDlgItemText(kPortName, sheet.port.portName.c_str());
  SetDlgItemText(kAdapterText, adapter.c_str());
  return WizardPage::OnSetActive();
}

// Back returns to the page the sheet recorded in previousPage, not to a fixed page.
LRESULT FinishPage::OnWizardBack() { return Sheet().previousPage; }

BOOL FinishPage::OnWizardFinish() {
  PortWizardPropSheet& sheet = Sheet();
  PORT_DATA_1 config;
  PORT_DATA_EXT ext;
  BuildWizardRecords(sheet.port, &config, &ext);
  sheet.createError = UNI_CreateNetworkPort(sheet.xcvName.c_str(), config, &ext);
  if (sheet.createError != ERROR_SUCCESS) AfxMessageBox(u"An error occurred adding the port.", MB_OK);
  // TRUE lets the sheet close even when creation failed; the error travels through
  // sheet.createError.
  return TRUE;
}

}  // namespace nimbrel
