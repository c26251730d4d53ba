/*
 * Shared base for the wizard pages. It loads control texts through LoadUiString and gives titles a
 * bold font. Behind the controls listed by SetHeader it paints a white header band, sized to the
 * lowest of them plus a margin and underlined by an etched line.
 */
#include <algorithm>

#include "Nimbrel/port_wizard_sheet.h"
#include "Nimbrel/ui_text.h"

namespace nimbrel {

namespace {

// Dialog units between the lowest header control and the band's edge.
constexpr int kHeaderMargin = 4;

}  // namespace

BEGIN_MESSAGE_MAP(WizardPage, CPropertyPage)
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

PortWizardPropSheet& WizardPage::Sheet() const { return *static_cast<PortWizardPropSheet*>(GetSheet()); }

void WizardPage::SetTexts(std::initializer_list<std::pair<int, UINT>> texts) {
  for (auto [id, text] : texts) SetDlgItemText(id, LoadUiString(text));
}

void WizardPage::SetTitle(int id, UINT text, LONG height) {
  LOGFONTW font{};
  // A bold copy of the default GUI font; a height of 0 keeps the font's own height.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  if (height) font.lfHeight = height;
  // The old font is deleted first, so repeated calls replace it; the control draws with
  // titleFont_, which must therefore live as long as the page.
  titleFont_.DeleteObject();
  titleFont_.CreateFontIndirect(&font);
  SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.GetSafeHandle()), TRUE);
  SetDlgItemText(id, LoadUiString(text));
}

void WizardPage::SetHeader(std::initializer_list<int> ids) {
  header_.assign(ids);
  // The brush is created only once, and later calls reuse it.
  if (!white_.GetSafeHandle()) white_.CreateSolidBrush(RGB(255, 255, 255));
}

HBRUSH WizardPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (kind == CTLCOLOR_STATIC && control && std::ranges::find(header_, control->GetDlgCtrlID()) != header_.end()) {
    // Only the listed header statics get transparent text over the white brush.
    dc->SetBkMode(TRANSPARENT);
    return white_;
  }
  return CPropertyPage::OnCtlColor(dc, control, kind);
}

BOOL WizardPage::OnEraseBkgnd(CDC* dc) {
  const BOOL erased = CPropertyPage::OnEraseBkgnd(dc);
  if (header_.empty()) return erased;
  CRect band;
  GetClientRect(&band);
  // The band starts at zero height and grows to the lowest header control's bottom in client
  // coordinates.
  band.bottom = 0;
  for (int id : header_) {
    CWnd* control = GetDlgItem(id);
    if (!control) continue;
    CRect rect;
    control->GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(static_cast<RECT*>(&rect)), 2);
    band.bottom = std::max(band.bottom, rect.bottom);
  }
  // Converts 4 dialog units to pixels for this dialog's font.
  CRect margin(0, 0, 0, kHeaderMargin);
  ::MapDialogRect(m_hWnd, &margin);
  band.bottom += margin.bottom;
  dc->FillRect(&band, &white_);
  // A strip two pixels high just below the band holds the etched line.
  CRect line(band.left, band.bottom, band.right, band.bottom + 2);
  DrawEdge(dc->GetSafeHdc(), &line, EDGE_ETCHED, BF_TOP);
  return TRUE;
}

}  // namespace nimbrel
