/*
 * Runs the configure-port dialog. OnInitDialog chooses where the records come from: kept start
 * records, the port's records read from the monitor, or defaults. FillPortControls then shows
 * them. The RAW, LPR and SNMP handlers switch controls on and off and keep config_.dwProtocol and
 * dwPortNumber in step. On OK, CollectPortSettings validates the controls into config_ and ext_
 * and mirrors the address back into hostText_, addressText_ and ipv6_. In configure mode
 * WritePortConfig then sends both records through the transceive handle named by xcvName_.
 */
#include "Nimbrel/config_dlg.h"

#include <string>

#include "Nimbrel/peer_address.h"
#include "Nimbrel/port_commands.h"
#include "Nimbrel/product_settings.h"
#include "Nimbrel/received_records.h"
#include "Nimbrel/ui_text.h"
#include "platform/spooler/tcp_ports.h"

namespace nimbrel {

namespace {

using korla::spooler::CopyField;
using korla::spooler::FieldText;

// These are the resource ids of the dialog's controls. The label ids also appear in kLabels,
// paired with the strings they show.
enum Control : int {
  kPortName = 1033, kAddress = 1034, kRaw = 1036, kLpr = 1037, kQueue = 1038, kDoubleSpool = 1039,
  kCommunity = 1040, kDeviceIndex = 1041, kSnmp = 1042, kPortNumber = 1050,
  kPortNumberLabel = 1043, kQueueLabel = 1044, kCommunityLabel = 1045, kDeviceIndexLabel = 1046,
};

// This is the port LPR uses. OnRaw takes it as the sign that the number came from LPR and was not
// typed.
constexpr DWORD kLprPort = 515;

// The labels and their strings.
constexpr std::pair<int, UINT> kLabels[] = {{1031, 133}, {1032, 134}, {1043, 135}, {1044, 136}, {1045, 137},
                                            {1046, 138}, {1036, 139}, {1037, 140}, {1042, 142}, {1047, 143},
                                            {1048, 144}, {1049, 145}, {1039, 146}};

// Each validation code and the string it shows.
UINT MessageOf(DWORD code) {
  // CollectPortSettings returns only codes 701 to 705, so the default branch stands for 705, the
  // missing community.
  switch (code) {
    case 701: return IDS_NEED_ADDRESS;
    case 702: return IDS_NEED_PORT_NUMBER;
    case 703: return IDS_NEED_DEVICE_INDEX;
    case 704: return IDS_NEED_QUEUE;
    default: return IDS_NEED_COMMUNITY;
  }
}

std::u16string Decimal(DWORD value) {
  WCHAR text[16];
  swprintf_s(text, 16, u"%u", static_cast<unsigned>(value));
  return text;
}

// A decimal number filling the text, or nothing.
std::optional<DWORD> DecimalValue(const std::u16string& text) {
  // Nine digits at most keep the value below 1,000,000,000, so it fits a DWORD without overflow.
  // "65536" parses to 65536 and is turned away later by the range check. An empty text, "12a" or a
  // ten-digit text gives nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  DWORD value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<DWORD>(c - u'0');
  }
  return value;
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfigDlg, CDialog)
  ON_BN_CLICKED(kRaw, &CConfigDlg::OnRaw)
  ON_BN_CLICKED(kLpr, &CConfigDlg::OnLpr)
  ON_BN_CLICKED(kSnmp, &CConfigDlg::OnSnmp)
END_MESSAGE_MAP()

void EnableDlgItem(HWND dialog, int id, BOOL enable) { ::EnableWindow(::GetDlgItem(dialog, id), enable); }

CConfigDlg::CConfigDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CConfigDlg::SetStartRecords(const PORT_DATA_1& config, const PORT_DATA_EXT& ext) {
  config_ = config;
  ext_ = ext;
  haveStart_ = true;
}

std::u16string CConfigDlg::ItemText(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return std::u16string(static_cast<LPCWSTR>(text));
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // These caps on typing keep each text within what the records' fields are given here. The port
  // number allows six characters, which still lets a number out of range reach validation.
  for (auto [id, limit] : {std::pair{kPortName, 48}, {kAddress, 48}, {kPortNumber, 6}, {kQueue, 32}, {kCommunity, 32},
                           {kDeviceIndex, 8}})
    SendDlgItemMessage(id, EM_LIMITTEXT, static_cast<WPARAM>(limit));
  // haveStart_ is set only by SetStartRecords. When the wizard opens the dialog again, the user's
  // earlier choices are kept instead of the defaults.
  if (mode_ == kWizardMode && haveStart_) {
    // The settings chosen before stay the start of a second run.
  } else {
    config_ = {};
    ext_ = {};
    // The wizard has no port to read yet, so it always starts from defaults. Configure mode falls
    // back to defaults only when reading the monitor's records fails.
    if (mode_ == kWizardMode || !LoadPortConfig()) SetPortDefaults();
  }
  FillPortControls();
  return TRUE;
}

BOOL CConfigDlg::LoadPortConfig() {
  XcvHandle xcv(xcvName_.c_str());
  if (!xcv.ok()) {
    AfxMessageBox(u"OpenPrinter Failed!", MB_OK);
    return FALSE;
  }
  const PCWSTR name = portName_.c_str();
  DWORD status = 0;
  // The port name, with its length in bytes, is the input of each query. config_ and ext_ are
  // filled in place, so a failed second query leaves the first record loaded.
  if (!xcv.Send(kCmdGetConfigInfo, name, NameBytes(name), &config_, sizeof config_, &status)) return FALSE;
  if (status != ERROR_SUCCESS) {
    AfxMessageBox(u"GetConfigInfo Failed!", MB_OK);
    return FALSE;
  }
  if (!xcv.Send(kCmdGetConfigExData, name, NameBytes(name), &ext_, sizeof ext_, &status)) return FALSE;
  if (status != ERROR_SUCCESS) {
    AfxMessageBox(u"GetConfigExData Failed!", MB_OK);
    return FALSE;
  }
  // The records read from the monitor are bounded before any field is shown.
  BoundPortRecords(&config_, &ext_);
  return TRUE;
}

void CConfigDlg::SetPortDefaults() {
  config_ = {};
  config_.dwVersion = 1;
  config_.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  config_.cbSize = sizeof config_;
  config_.dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  config_.dwSNMPDevIndex = 1;
  config_.dwSNMPEnabled = 1;
  CopyField(config_.sztPortName, portName_);
  CopyField(config_.sztHostAddress, hostText_);
  CopyField(config_.sztSNMPCommunity, ReadSnmpCommunity());
  CopyField(config_.sztQueue, u"default");
  ext_ = {};
  ext_.dwVersion = 1;
  ext_.cbSize = sizeof ext_;
  // An IPv6 address goes only into the extended record. An IPv4 text longer than 15 characters,
  // such as a host name, leaves sztIPAddress empty and lives only in sztHostAddress.
  if (ipv6_) {
    ext_.dwIsIPv6 = 1;
    CopyField(ext_.sztAddress, addressText_);
  } else if (addressText_.size() < 16) {
    ext_.dwIsIPv6 = 0;
    CopyField(config_.sztIPAddress, addressText_);
  }
}

void CConfigDlg::FillPortControls() {
  SetWindowText(LoadUiString(IDS_CONFIG_CAPTION));
  for (auto [id, text] : kLabels) SetDlgItemText(id, LoadUiString(text));
  // A record with protocol 0, such as a zeroed one, is shown as RAW.
  if (config_.dwProtocol == 0) config_.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  CheckDlgButton(kRaw, config_.dwProtocol == PROTOCOL_RAWTCP_TYPE ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kLpr, config_.dwProtocol == PROTOCOL_LPR_TYPE ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kSnmp, config_.dwSNMPEnabled ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kDoubleSpool, config_.dwDoubleSpool ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(kPortName, portName_.c_str());
  SetDlgItemText(kAddress, ShownAddress(config_, ext_).c_str());
  SetDlgItemText(kPortNumber, Decimal(config_.dwPortNumber).c_str());
  // Only LPR uses a queue, so any other protocol shows an empty queue field.
  if (config_.dwProtocol != PROTOCOL_LPR_TYPE) CopyField(config_.sztQueue, u"");
  SetDlgItemText(kQueue, config_.sztQueue);
  SetDlgItemText(kCommunity, config_.sztSNMPCommunity);
  SetDlgItemText(kDeviceIndex, Decimal(config_.dwSNMPDevIndex).c_str());
  SetDlgItemText(IDOK, LoadUiString(IDS_OK));
  SetDlgItemText(IDCANCEL, LoadUiString(IDS_CANCEL));
  // The handler matching the protocol is called to set which controls are enabled. OnRaw or OnLpr
  // also rewrites the port number field, which undoes the number set a few lines above for LPR.
  if (config_.dwProtocol == PROTOCOL_RAWTCP_TYPE)
    OnRaw();
  else
    OnLpr();
  OnSnmp();
}

void CConfigDlg::OnRaw() {
  for (int id : {kPortNumberLabel, kPortNumber}) EnableDlgItem(m_hWnd, id, TRUE);
  for (int id : {kQueueLabel, kQueue, kDoubleSpool}) EnableDlgItem(m_hWnd, id, FALSE);
  config_.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  // Coming from LPR with port 515 gives back the default RAW port. A number the user chose is
  // kept.
  if (config_.dwPortNumber == kLprPort) config_.dwPortNumber = DEFAULT_RAW_PORT_NUMBER;
  SetDlgItemText(kPortNumber, Decimal(config_.dwPortNumber).c_str());
}

void CConfigDlg::OnLpr() {
  for (int id : {kQueueLabel, kQueue, kDoubleSpool}) EnableDlgItem(m_hWnd, id, TRUE);
  for (int id : {kPortNumberLabel, kPortNumber}) EnableDlgItem(m_hWnd, id, FALSE);
  config_.dwProtocol = PROTOCOL_LPR_TYPE;
  // LPR always uses port 515, whatever was typed. The field is disabled, so the user cannot change
  // it.
  config_.dwPortNumber = kLprPort;
  SetDlgItemText(kPortNumber, u"515");
}

void CConfigDlg::OnSnmp() {
  // The checkbox state is read, not config_.dwSNMPEnabled, so this also works as a click handler
  // after the user toggles the box.
  const BOOL on = IsDlgButtonChecked(kSnmp) == BST_CHECKED;
  for (int id : {kCommunityLabel, kDeviceIndexLabel, kCommunity, kDeviceIndex}) EnableDlgItem(m_hWnd, id, on);
}

DWORD CConfigDlg::CollectPortSettings() {
  const std::u16string portName = ItemText(kPortName);
  CopyField(config_.sztPortName, portName);
  CopyField(ext_.sztPortName, portName);
  // The IPv6 flag is cleared first, so a port that held an IPv6 address and now gets an IPv4
  // address or a name is stored as IPv4.
  ext_.dwIsIPv6 = 0;
  const std::u16string address = ItemText(kAddress);
  if (address.empty()) return 701;
  const CPeerAddress peer(AnsiAddressText(address));
  if (peer.valid() && peer.kind() == kPeerIpv6) {
    CopyField(ext_.sztAddress, address);
    ext_.dwIsIPv6 = 1;
  } else {
    CopyField(config_.sztIPAddress, address.size() <= 15 ? address : u"0.0.0.0");
    CopyField(config_.sztHostAddress, address);
  }
  // A port number outside 1..65535 names no TCP port.
  const auto portNumber = DecimalValue(ItemText(kPortNumber));
  // Example: "9100" passes. "0", "70000" and "" all return 702 before any later setting is read.
  if (!portNumber || *portNumber < 1 || *portNumber > 65535) return 702;
  config_.dwPortNumber = *portNumber;
  CopyField(config_.sztQueue, ItemText(kQueue));
  config_.dwSNMPEnabled = IsDlgButtonChecked(kSnmp) == BST_CHECKED;
  // The device index and community are checked and stored only when SNMP is on. Otherwise the
  // values already in config_ stay as they are.
  if (config_.dwSNMPEnabled) {
    const auto index = DecimalValue(ItemText(kDeviceIndex));
    if (!index) return 703;
    config_.dwSNMPDevIndex = *index;
    const std::u16string community = ItemText(kCommunity);
    if (community.empty()) return 705;
    CopyField(config_.sztSNMPCommunity, community);
  }
  // The radio buttons override the protocol that OnRaw or OnLpr set. If neither is checked, that
  // earlier value stays.
  if (IsDlgButtonChecked(kRaw) == BST_CHECKED) config_.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  if (IsDlgButtonChecked(kLpr) == BST_CHECKED) config_.dwProtocol = PROTOCOL_LPR_TYPE;
  // The queue was already copied above, so LPR only needs it to be non-empty here. Any other
  // protocol clears it again.
  if (config_.dwProtocol == PROTOCOL_LPR_TYPE) {
    if (ItemText(kQueue).empty()) return 704;
  } else {
    CopyField(config_.sztQueue, u"");
  }
  config_.dwDoubleSpool = IsDlgButtonChecked(kDoubleSpool) == BST_CHECKED;
  // These mirrors are what the wizard reads back after OK. For IPv6, both texts are the same
  // address.
  if (ext_.dwIsIPv6) {
    hostText_ = FieldText(ext_.sztAddress);
    addressText_ = hostText_;
  } else {
    hostText_ = FieldText(config_.sztHostAddress);
    addressText_ = FieldText(config_.sztIPAddress);
  }
  ipv6_ = ext_.dwIsIPv6 != 0;
  return 0;
}

DWORD CConfigDlg::WritePortConfig() {
  XcvHandle xcv(xcvName_.c_str());
  if (!xcv.ok()) {
    const DWORD error = GetLastError();
    AfxMessageBox(u"OpenPrinter Failed!", MB_OK);
    return error;
  }
  DWORD output = 0, status = 0;
  if (!xcv.Send(kCmdConfigurePort, &config_, sizeof config_, &output, sizeof output, &status)) {
    const DWORD error = GetLastError();
    AfxMessageBox(u"XcvData Failed.", MB_OK);
    return error;
  }
  if (status != ERROR_SUCCESS) {
    AfxMessageBox(u"ConfigurePort Failed!", MB_OK);
    return status;
  }
  // ConfigurePort must succeed before the extended record is sent. A failed send reports
  // GetLastError, and a bad status reports the status itself.
  if (!xcv.Send(kCmdSetConfigExData, &ext_, sizeof ext_, &output, sizeof output, &status) || status != ERROR_SUCCESS) {
    const DWORD error = status != ERROR_SUCCESS ? status : GetLastError();
    AfxMessageBox(u"SetConfigExData Failed!", MB_OK);
    return error;
  }
  return ERROR_SUCCESS;
}

void CConfigDlg::OnOK() {
  // Any validation code keeps the dialog open, showing the matching string, and nothing is
  // written.
  if (const DWORD code = CollectPortSettings(); code != 0) {
    RtlMessageBox(m_hWnd, LoadUiString(MessageOf(code)), LoadUiString(IDS_ERROR_CAPTION), MB_ICONERROR);
    return;
  }
  // In the wizard the port does not exist yet: the Finish page creates it.
  writeError_ = mode_ == kConfigureMode ? WritePortConfig() : ERROR_SUCCESS;
  EndDialog(IDOK);
}

}  // namespace nimbrel
