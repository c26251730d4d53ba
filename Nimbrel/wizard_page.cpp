#include <algorithm>

#include "Nimbrel/port_wizard_sheet.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

BEGIN_MESSAGE_MAP(WizardPage, CPropertyPage)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

PortWizardPropSheet& WizardPage::Sheet() const { return *static_cast<PortWizardPropSheet*>(GetSheet()); }

void WizardPage::SetTexts(std::initializer_list<std::pair<int, UINT>> texts) {
  for (auto [id, text] : texts) SetDlgItemText(id, LoadUiString(text));
}

void WizardPage::SetTitle(int id, UINT text, LONG height) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  if (height) font.lfHeight = height;
  titleFont_.DeleteObject();
  titleFont_.CreateFontIndirect(&font);
  SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.GetSafeHandle()), TRUE);
  SetDlgItemText(id, LoadUiString(text));
}

void WizardPage::SetTransparent(std::initializer_list<int> ids) {
  transparent_.assign(ids);
  if (!white_.GetSafeHandle()) white_.CreateSolidBrush(RGB(255, 255, 255));
}

HBRUSH WizardPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (kind == CTLCOLOR_STATIC && control &&
      std::ranges::find(transparent_, control->GetDlgCtrlID()) != transparent_.end()) {
    dc->SetBkMode(TRANSPARENT);
    return white_;
  }
  return CPropertyPage::OnCtlColor(dc, control, kind);
}

}  // namespace nimbrel
