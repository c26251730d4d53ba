// The port-choice page: one of the port definitions of the chosen adapter.
#include <algorithm>

#include "Nimbrel/port_wizard_sheet.h"

namespace nimbrel {

namespace {

// Control ids of the port combo box and the custom settings button.
enum Control : int { kPorts = 1051, kSettings = 1029 };

}  // namespace

BEGIN_MESSAGE_MAP(SelectPortPage, WizardPage)
  ON_CBN_SELCHANGE(kPorts, &SelectPortPage::OnSelectionChange)
  ON_BN_CLICKED(kSettings, &SelectPortPage::OnSettings)
END_MESSAGE_MAP()

BOOL SelectPortPage::OnInitDialog() {
  WizardPage::OnInitDialog();
  // String 125 is IDS_DEVICE_TITLE; controls 1000 and 1021 then form the white header band.
  SetTitle(1000, 125);
  SetTexts({{1021, 124}, {1052, 147}, {1053, 148}, {kSettings, 132}});
  SetHeader({1000, 1021});
  return TRUE;
}

BOOL SelectPortPage::OnSetActive() {
  PortWizardPropSheet& sheet = Sheet();
  sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  const auto& adapters = sheet.catalog.adapters();
  // The adapter is looked up by display name; no match leaves whatever list was shown before.
  const auto found = std::ranges::find(adapters, sheet.adapterName, &CAdapterEntry::name);
  // The same adapter again keeps its list and the settings made for it.
  if (found != adapters.end() && &*found != shown_) {
    // Switching to another adapter drops the custom settings made for the previous one.
    shown_ = &*found;
    customized_ = false;
    SendDlgItemMessage(kPorts, CB_RESETCONTENT);
    for (std::size_t i = 0; i < found->ports.size(); ++i) {
      const auto item = SendDlgItemMessage(kPorts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found->ports[i].name.c_str()));
      // The position CB_ADDSTRING returns need not equal i, so the index into ports is stored as
      // item data.
      SendDlgItemMessage(kPorts, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
    }
    SendDlgItemMessage(kPorts, CB_SETCURSEL, 0);
  }
  return WizardPage::OnSetActive();
}

const CPortEntry* SelectPortPage::SelectedEntry() const {
  const auto selected = SendDlgItemMessage(kPorts, CB_GETCURSEL);
  // No adapter shown, or no selection (CB_GETCURSEL gives -1), yields nullptr.
  if (!shown_ || selected < 0) return nullptr;
  return &shown_->ports.at(static_cast<std::size_t>(SendDlgItemMessage(kPorts, CB_GETITEMDATA, static_cast<WPARAM>(selected))));
}

void SelectPortPage::OnSettings() {
  PortWizardPropSheet& sheet = Sheet();
  // Once customised, the edited entry stays, and the list selection no longer replaces it.
  if (!customized_) {
    if (const CPortEntry* entry = SelectedEntry()) sheet.port.entry = *entry;
  }
  // The name is taken before the dialog, whose OK replaces entry from its record.
  const std::u16string name = sheet.port.entry ? sheet.port.entry->name : u"";
  // Cancel leaves both the entry and customized_ unchanged.
  if (!sheet.RunCustomSettings(this)) return;
  sheet.port.entry->name = name;  // the definition changed keeps its name
  customized_ = true;
}

LRESULT SelectPortPage::OnWizardNext() {
  PortWizardPropSheet& sheet = Sheet();
  if (!customized_) {
    if (const CPortEntry* entry = SelectedEntry()) sheet.port.entry = *entry;
  }
  // Tells the sheet that the Finish page was reached from this page.
  sheet.previousPage = kPortChoicePage;
  return kFinishPage;
}

}  // namespace nimbrel
