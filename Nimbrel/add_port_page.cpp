// The address page: Next checks that the port name is free, pings the
// printer, reads its hardware address and asks it over SNMP what it is.
#include "Nimbrel/arp_table.h"
#include "Nimbrel/net_probe.h"
#include "Nimbrel/port_commands.h"
#include "Nimbrel/port_wizard_sheet.h"
#include "Nimbrel/product_settings.h"
#include "Nimbrel/snmp_client.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

namespace {

// Ids of the address edit and the port-name edit. OnAddressChange copies the address into the port
// name on each change, so the name follows the address unless it is typed over afterwards.
enum Control : int { kAddress = 1010, kPortName = 1011 };
// Returned from Probe and OnWizardNext to keep the wizard on this page; any other value names the
// page to move to.
constexpr LRESULT kStay = -1;

// Converts with the ANSI code page. Each input byte gives at most one UTF-16 unit, so ansi.size()
// units are enough. A failed or empty conversion returns 0, which leaves an empty string.
std::u16string ToUtf16(const std::string& ansi) {
  std::u16string wide(ansi.size(), u'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(n, 0)));
  return wide;
}

}  // namespace

BEGIN_MESSAGE_MAP(AddPortPage, WizardPage)
  ON_EN_CHANGE(kAddress, &AddPortPage::OnAddressChange)
END_MESSAGE_MAP()

BOOL AddPortPage::OnInitDialog() {
  WizardPage::OnInitDialog();
  Sheet().catalog.LoadCatalog(u"Nimbrel.ini");
  SetTitle(1000, kAddressPage);
  SetTexts({{1006, 111}, {1007, 112}, {1008, 113}, {1009, 114}});
  SetHeader({1000, 1006});
  SendDlgItemMessage(kAddress, EM_LIMITTEXT, 48);
  SendDlgItemMessage(kPortName, EM_LIMITTEXT, 48);
  return TRUE;
}

BOOL AddPortPage::OnSetActive() {
  Sheet().SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // Probe sets the port definition only when the catalogue matches, so the entry is cleared each
  // time the page shows. Without this, a definition from an earlier pass (after Back) would carry
  // over.
  Sheet().port.entry.reset();
  return WizardPage::OnSetActive();
}

void AddPortPage::OnAddressChange() {
  CString text;
  GetDlgItemText(kAddress, text);
  SetDlgItemText(kPortName, text);
}

void AddPortPage::ShowError(UINT text) {
  RtlMessageBox(m_hWnd, LoadUiString(text), LoadUiString(IDS_ERROR_CAPTION), MB_ICONERROR);
}

LRESULT AddPortPage::OnWizardNext() {
  const LRESULT next = Probe();
  // The page is recorded only when the wizard really moves on, not when Probe keeps the user here.
  if (next != kStay) Sheet().previousPage = kAddressPage;
  return next;
}

LRESULT AddPortPage::Probe() {
  PortWizardPropSheet& sheet = Sheet();
  WizardPort& port = sheet.port;
  // Results of an earlier Next are cleared first, so a failed attempt leaves none of them behind.
  port.ipv6 = false;
  port.mac.clear();
  sheet.adapter = nullptr;
  sheet.adapterName.clear();
  CString typed;
  GetDlgItemText(kAddress, typed);
  if (typed.IsEmpty()) {
    ShowError(IDS_NEED_ADDRESS);
    return kStay;
  }
  port.hostText = static_cast<LPCWSTR>(typed);
  port.addressText = port.hostText;
  CPeerAddress peer(AnsiAddressText(port.hostText));
  CNetProbe& probe = GetNetProbe();
  if (!peer.valid()) {
    // A host name: its address is taken when it answers.
    CPeerAddress resolved;
    if (probe.ResolveHostName(peer.text(), &resolved) == 0) {
      peer.Assign(resolved);
      // The shown address becomes the resolved one only if the printer answers this first ping;
      // otherwise the typed name stays the port's address, while peer still holds the resolved
      // address for the checks below.
      if (probe.PingHost(peer) == 0) port.addressText = ToUtf16(peer.text());
    }
  }
  if (peer.valid()) port.ipv6 = peer.kind() == kPeerIpv6;

  CString portName;
  GetDlgItemText(kPortName, portName);
  port.portName = static_cast<LPCWSTR>(portName);
  // The name is checked before the network is asked. Any other failure, such as the monitor
  // refusing an empty name, gets the generic message rather than IDS_PORT_EXISTS.
  if (const DWORD code = CheckPortExists(sheet.xcvName.c_str(), port.portName.c_str()); code == ERROR_ALREADY_EXISTS) {
    ShowError(IDS_PORT_EXISTS);
    return kStay;
  } else if (code != ERROR_SUCCESS) {
    AfxMessageBox(u"An internal error ocuured.", MB_OK);
    return kStay;
  }
  // For a host name this is a second ping, so a printer that missed the first one still passes
  // here.
  if (probe.PingHost(peer) != 0) {
    ShowError(IDS_NO_ANSWER);
    return kStay;
  }
  // IPv6 printers skip the ARP and SNMP steps; the user picks the device type.
  if (port.ipv6) {
    sheet.snmpAnswered = false;
    return kDeviceTypePage;
  }
  CArpTable arp;
  CMacAddress mac;
  // Only a failed lookup keeps the user here; a lookup without a valid address just leaves
  // port.mac empty.
  if (arp.FindMacAddress(peer, &mac) != 0) {
    ShowError(IDS_NO_ANSWER);
    return kStay;
  }
  if (mac.valid()) port.mac = ToUtf16(mac.text());

  CSnmpClient snmp;
  snmp.OpenSnmpSession(peer, ReadSnmpCommunity());
  std::string device;
  const DWORD asked = snmp.GetSnmpText(DEVICE_ID_OID, &device);
  snmp.CloseSnmpSession();
  // An SNMP failure is not an error: the wizard goes to the device-type page for a manual choice.
  if (asked != kSnmpOk) {
    sheet.snmpAnswered = false;
    return kDeviceTypePage;
  }
  sheet.snmpAnswered = true;
  // The device id picks a catalogue section; on a match, its adapter and first port definition are
  // preselected. The wizard goes to Finish even when nothing matches.
  const std::u16string section = sheet.catalog.FindAdapterForDevice(ToUtf16(device));
  if (!section.empty()) {
    sheet.adapter = sheet.catalog.FindAdapterEntry(section);
    if (sheet.adapter) {
      sheet.adapterName = sheet.adapter->name;
      if (!sheet.adapter->ports.empty()) port.entry = sheet.adapter->ports.front();
    }
  }
  return kFinishPage;
}

}  // namespace nimbrel
