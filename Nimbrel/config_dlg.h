// The configure-port dialog: shows and changes one port's settings (address,
// RAW or LPR, port number, queue, double spooling, SNMP with community and
// device index). In configure mode it reads the port's records from the
// monitor and writes them back on OK; in wizard mode it only collects them.
#pragma once

#include <string>

#include "platform/mfc/mfc.h"

namespace nimbrel {

enum ConfigMode { kConfigureMode = 0, kWizardMode = 1 };

class CConfigDlg : public CDialog {
 public:
  static constexpr UINT IDD = 132;

  explicit CConfigDlg(CWnd* parent = nullptr);

  void SetPortName(std::u16string name) { portName_ = std::move(name); }
  void SetXcvName(std::u16string xcvName) { xcvName_ = std::move(xcvName); }
  void SetHostText(std::u16string text) { hostText_ = std::move(text); }
  void SetAddressText(std::u16string text) { addressText_ = std::move(text); }
  void SetIpv6(bool ipv6) { ipv6_ = ipv6; }
  void SetMode(ConfigMode mode) { mode_ = mode; }
  // Wizard mode: the records to start from instead of the defaults.
  void SetStartRecords(const PORT_DATA_1& config, const PORT_DATA_EXT& ext);

  const PORT_DATA_1& config() const { return config_; }
  const PORT_DATA_EXT& ext() const { return ext_; }
  // After OK in wizard mode: the address the user gave.
  const std::u16string& hostText() const { return hostText_; }
  const std::u16string& addressText() const { return addressText_; }
  bool ipv6() const { return ipv6_; }
  // After OK in configure mode: 0, or the error of the failed write.
  DWORD writeError() const { return writeError_; }

  BOOL OnInitDialog() override;
  void OnOK() override;

  // 0, or the validation code (701-705) of the first setting missing.
  DWORD CollectPortSettings();

 private:
  BOOL LoadPortConfig();
  void SetPortDefaults();
  void FillPortControls();
  void OnRaw();
  void OnLpr();
  void OnSnmp();
  DWORD WritePortConfig();
  std::u16string ItemText(int id) const;

  std::u16string portName_, xcvName_, hostText_, addressText_;
  bool ipv6_ = false;
  ConfigMode mode_ = kConfigureMode;
  bool haveStart_ = false;
  PORT_DATA_1 config_{};
  PORT_DATA_EXT ext_{};
  DWORD writeError_ = 0;

  DECLARE_MESSAGE_MAP()
};

// Enables or disables one control of a dialog.
void EnableDlgItem(HWND dialog, int id, BOOL enable);

}  // namespace nimbrel
