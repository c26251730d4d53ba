// The device-type page: the adapter chosen from the catalogue, or the
// user's own port settings.
#include "Nimbrel/config_dlg.h"
#include "Nimbrel/port_wizard_sheet.h"

namespace nimbrel {

namespace {

// Ids of the two radio buttons, the adapter combo box and the settings button, used by the message
// map and the handlers below.
enum Control : int { kStandard = 1026, kCustom = 1027, kAdapters = 1028, kSettings = 1029 };

}  // namespace

BEGIN_MESSAGE_MAP(AddPortInfoReqPage, WizardPage)
  ON_BN_CLICKED(kStandard, &AddPortInfoReqPage::OnStandard)
  ON_BN_CLICKED(kCustom, &AddPortInfoReqPage::OnCustom)
  ON_BN_CLICKED(kSettings, &AddPortInfoReqPage::OnSettings)
END_MESSAGE_MAP()

BOOL AddPortInfoReqPage::OnInitDialog() {
  WizardPage::OnInitDialog();
  SetTitle(1000, 125);
  SetTexts({{1021, 124}, {1022, 126}, {1023, 127}, {1024, 128}, {1025, 129}, {1062, 150}, {kStandard, 130},
            {kCustom, 131}, {kSettings, 132}});
  SetHeader({1000, 1021});
  CheckRadioButton(kStandard, kCustom, kCustom);
  FillAdapterCombo();
  OnStandard();
  return TRUE;
}

BOOL AddPortInfoReqPage::OnSetActive() {
  Sheet().SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return WizardPage::OnSetActive();
}

void AddPortInfoReqPage::FillAdapterCombo() {
  SendDlgItemMessage(kAdapters, CB_RESETCONTENT);
  const auto& adapters = Sheet().catalog.adapters();
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    // Each item's data holds its catalogue index, so the right adapter is found even when an
    // item's position differs from its index.
    const auto item = SendDlgItemMessage(kAdapters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(adapters[i].name.c_str()));
    SendDlgItemMessage(kAdapters, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
  }
  // Selects the first adapter. With an empty catalogue nothing is selected and CB_GETCURSEL later
  // returns a negative value.
  SendDlgItemMessage(kAdapters, CB_SETCURSEL, 0);
}

void AddPortInfoReqPage::OnStandard() {
  EnableDlgItem(m_hWnd, kAdapters, TRUE);
  EnableDlgItem(m_hWnd, kSettings, TRUE);
}

void AddPortInfoReqPage::OnCustom() {
  EnableDlgItem(m_hWnd, kSettings, TRUE);
  EnableDlgItem(m_hWnd, kAdapters, FALSE);
}

void AddPortInfoReqPage::OnSettings() {
  PortWizardPropSheet& sheet = Sheet();
  // When the settings dialog reports nothing made, the page's current choice is left as it is.
  if (!sheet.RunCustomSettings(this)) return;
  // A cleared adapterName marks the settings as not coming from the catalogue.
  sheet.adapterName.clear();
  // The settings just made are the custom choice.
  CheckRadioButton(kStandard, kCustom, kCustom);
  OnCustom();
}

LRESULT AddPortInfoReqPage::OnWizardNext() {
  PortWizardPropSheet& sheet = Sheet();
  const auto selected = SendDlgItemMessage(kAdapters, CB_GETCURSEL);
  // The catalogue path is taken only with Standard checked and an item selected; otherwise the
  // page goes straight to the finish page.
  if (IsDlgButtonChecked(kStandard) == BST_CHECKED && selected >= 0) {
    const auto index = static_cast<std::size_t>(SendDlgItemMessage(kAdapters, CB_GETITEMDATA, static_cast<WPARAM>(selected)));
    // at() throws if the stored index lies outside the catalogue.
    sheet.adapter = &sheet.catalog.adapters().at(index);
    sheet.adapterName = sheet.adapter->name;
    // With more than one port, the port is chosen on the next page, and previousPage is not set
    // here.
    if (sheet.adapter->ports.size() > 1) return kPortChoicePage;
    // The entry is reset first, so an adapter with no ports leaves no port from an earlier choice.
    sheet.port.entry.reset();
    if (!sheet.adapter->ports.empty()) sheet.port.entry = sheet.adapter->ports.front();
  }
  sheet.previousPage = kDeviceTypePage;
  return kFinishPage;
}

}  // namespace nimbrel
