#include "Aerobind/my_wizard.h"

#include "Aerobind/language.h"
#include "Aerobind/wifi_ini.h"

namespace aerobind {
namespace {

constexpr int kBanner = 1013;
constexpr UINT kBannerBitmap = 131;
constexpr UINT kRightToLeftBannerBitmap = 147;

}  // namespace

BOOL CMyWizard::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_caption.IsEmpty() ? CString(LoadWizardCaption().c_str()) : m_caption);
  const UINT banner = IsArabicLanguage() || IsHebrewLanguage() ? kRightToLeftBannerBitmap : kBannerBitmap;
  if (HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(banner)))
    SendDlgItemMessage(kBanner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  return TRUE;
}

}  // namespace aerobind
