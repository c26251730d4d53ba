#include "setup/program/uninstall/uninstall_page.h"

#include "setup/program/shared/key_filter.h"
#include "setup/program/shared/page_background.h"
#include "setup/program/uninstall/uninstall_frame.h"

namespace {

constexpr UINT IDB_BUTTON_NORMAL = 150;
constexpr UINT IDB_BUTTON_PRESSED = 151;

}  // namespace

BEGIN_MESSAGE_MAP(CUninstallPage, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CUninstallPage::CUninstallPage(UINT templateId, CDlg_UnistallMainManage* frame, UINT backgroundId, std::span<const WPARAM> pageKeys)
    : CDialog(templateId, frame), m_pFrame(frame), backgroundId_(backgroundId), pageKeys_(pageKeys) {}

CUninstallPage::~CUninstallPage() {
  if (background_) DeleteObject(background_);
}

BOOL CUninstallPage::PreTranslateMessage(MSG* message) {
  if (setup::IsFilteredKey(*message, pageKeys_)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CUninstallPage::LoadPageBitmaps(std::span<CxSkinButton* const> buttons) {
  const HINSTANCE previous = AfxGetResourceHandle();
  if (m_pFrame->m_bUsePictureDll && m_pFrame->m_hPictureDll) AfxSetResourceHandle(m_pFrame->m_hPictureDll);
  if (background_) DeleteObject(background_);
  background_ = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(backgroundId_));
  for (CxSkinButton* button : buttons) button->SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, 0, 0);
  AfxSetResourceHandle(previous);
}

void CUninstallPage::ExchangeTransparentTexts(CDataExchange* dx, std::span<const int> ids) {
  if (!texts_.empty()) return;
  for (int id : ids) {
    texts_.push_back(std::make_unique<CStaticTrans>());
    DDX_Control(dx, id, *texts_.back());
  }
}

BOOL CUninstallPage::OnEraseBkgnd(CDC* dc) {
  if (!background_) return CDialog::OnEraseBkgnd(dc);
  setup::StretchPageBackground(*this, dc, background_);
  return TRUE;
}
