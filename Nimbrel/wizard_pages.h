// The pages of the add-port wizard. Their ids are their templates' ids in
// the language module; Next and Back answer the id of the page to show, or
// -1 to stay.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "Nimbrel/port_catalog.h"
#include "platform/mfc/mfc.h"

namespace nimbrel {

class PortWizardPropSheet;

enum WizardPageId : UINT {
  kWelcomePage = 103,
  kAddressPage = 104,
  kFinishPage = 105,
  kDeviceTypePage = 124,
  kPortChoicePage = 147,
};

// A page of the wizard: texts from the language module, a bold title, and on
// the pages inside the wizard a header: a white band across the page's top
// with the title and the subtitle on it, an etched line beneath.
class WizardPage : public CPropertyPage {
 protected:
  explicit WizardPage(UINT templateId) : CPropertyPage(templateId) {}

  PortWizardPropSheet& Sheet() const;
  void SetTexts(std::initializer_list<std::pair<int, UINT>> texts);
  // Control `id` shows string `text` in the stock GUI font made bold, of
  // `height` (0 keeps the stock font's).
  void SetTitle(int id, UINT text, LONG height = 0);
  // The header's static controls: drawn with a transparent background on
  // white, over a band that reaches a margin below the lowest of them.
  void SetHeader(std::initializer_list<int> ids);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  BOOL OnEraseBkgnd(CDC* dc);

 private:
  CFont titleFont_;
  CBrush white_;
  std::vector<int> header_;

  DECLARE_MESSAGE_MAP()
};

class WelcomePage : public WizardPage {
 public:
  WelcomePage() : WizardPage(kWelcomePage) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
};

// The printer's name or address and the port name; Next probes the printer.
class AddPortPage : public WizardPage {
 public:
  AddPortPage() : WizardPage(kAddressPage) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override { return kWelcomePage; }

 private:
  void OnAddressChange();
  LRESULT Probe();
  void ShowError(UINT text);

  DECLARE_MESSAGE_MAP()
};

// The device type when the printer did not say: an adapter of the catalogue
// ("standard") or the user's own settings ("custom").
class AddPortInfoReqPage : public WizardPage {
 public:
  AddPortInfoReqPage() : WizardPage(kDeviceTypePage) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override { return kAddressPage; }

 private:
  void FillAdapterCombo();
  void OnStandard();
  void OnCustom();
  void OnSettings();

  DECLARE_MESSAGE_MAP()
};

// One of the port definitions of an adapter that has several.
class SelectPortPage : public WizardPage {
 public:
  SelectPortPage() : WizardPage(kPortChoicePage) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override { return kDeviceTypePage; }

 private:
  const CPortEntry* SelectedEntry() const;
  void OnSelectionChange() { customized_ = false; }
  void OnSettings();
  const CAdapterEntry* shown_ = nullptr;  // the adapter whose ports the list shows
  bool customized_ = false;                // the settings dialog's port replaces the selection

  DECLARE_MESSAGE_MAP()
};

// The summary; Finish creates the port.
class FinishPage : public WizardPage {
 public:
  FinishPage() : WizardPage(kFinishPage) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
};

}  // namespace nimbrel
