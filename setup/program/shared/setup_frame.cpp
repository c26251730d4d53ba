/*
 * Implements the frame that the installer and the uninstaller share. Construction loads the icon
 * and the configuration, then reads the heading line and the multifunction type; the destructor
 * frees the language and picture modules. Message boxes take their caption from a string resource
 * and, when asked, add reading-order flags worked out from m_szLanguage. LoadPictureDll sets
 * m_bUsePictureDll and m_hPictureDll, and pages read both when they load their bitmaps. Keys go
 * through the key filter before the dialog's own handling sees them.
 */
#include "setup/program/shared/setup_frame.h"

#include <string>

#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/program/shared/key_filter.h"
#include "setup/program/shared/language_list.h"
#include "setup/program/shared/page_background.h"

namespace {

// Resource id of the caption string that ShowMessage, and through it ShowStringMessage, puts on
// every box.
constexpr UINT IDS_CAPTION = 156;
constexpr LPCWSTR kPictureDll = u"Tilvex64.dll";

}  // namespace

BEGIN_MESSAGE_MAP(CSetupFrame, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CSetupFrame::CSetupFrame(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDI_SETUP);
  // The configuration is loaded before the two reads that follow, which the header describes as
  // the configuration's own heading line and type.
  LoadSetupConfig();
  ReadHeadingLine();
  ReadMultiFuncType();
}

CSetupFrame::~CSetupFrame() { FreeLanguageModules(); }

BOOL CSetupFrame::PreTranslateMessage(MSG* message) {
  // Returning TRUE swallows a filtered key, so the dialog's default key handling never receives
  // it.
  if (setup::IsFilteredKey(*message)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

void CSetupFrame::ShowChildPage(CDialog* page) {
  // The page keeps its own size: its client extent becomes its window size at the frame's origin,
  // so a 400x300 client area gives a 400x300 window at (0,0).
  RECT pageClient{};
  ::GetClientRect(page->m_hWnd, &pageClient);
  ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, pageClient.right, pageClient.bottom, SWP_NOZORDER);
  page->ShowWindow(SW_SHOW);
  page->SetFocus();
}

int CSetupFrame::ShowMessage(LPCWSTR text, UINT type, bool readingFlags, HWND owner) {
  // Fixed buffer of 1024 characters, zeroed so the caption is empty if the string cannot be
  // loaded.
  WCHAR caption[1024] = {};
  LoadStringText(IDS_CAPTION, caption);
  if (readingFlags) type |= MessageBoxReadingFlags(m_szLanguage);
  // A null owner falls back to the frame's own window.
  return ::MessageBoxW(owner ? owner : m_hWnd, text, caption, type);
}

int CSetupFrame::ShowStringMessage(UINT textId, UINT type, bool readingFlags, HWND owner) {
  WCHAR text[1024] = {};
  LoadStringText(textId, text);
  return ShowMessage(text, type, readingFlags, owner);
}

int CSetupFrame::LoadPictureDll() {
  // A language that does not use the module counts as success (1) with the flag cleared, so pages
  // keep loading from the current resource module.
  if (!UsesPictureDll(m_szLanguage)) {
    m_bUsePictureDll = 0;
    return 1;
  }
  // The flag is set before the load; if LoadLibraryW fails, m_hPictureDll stays null and the
  // result is 0, and pages test both flag and handle.
  m_bUsePictureDll = 1;
  const std::u16string path = setup::ProgramFolder() + kPictureDll;
  m_hPictureDll = LoadLibraryW(path.c_str());
  return m_hPictureDll ? 1 : 0;
}

void CSetupFrame::FreeLanguageModules() {
  if (m_hLangDll) {
    // The program becomes the resource module again before the language module is freed, so no
    // later resource load goes to an unloaded module.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    FreeLibrary(m_hLangDll);
    // Clearing the handles makes a second call, such as the destructor's after an explicit call,
    // do nothing.
    m_hLangDll = nullptr;
  }
  if (m_hPictureDll) {
    FreeLibrary(m_hPictureDll);
    m_hPictureDll = nullptr;
  }
}

void CSetupFrame::EnableCloseCommand(bool enable) {
  ::EnableMenuItem(::GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void CSetupFrame::OnPaint() {
  // Normal dialog painting runs only when PaintMinimisedIcon reports that it drew nothing.
  if (!setup::PaintMinimisedIcon(*this, m_hIcon)) CDialog::OnPaint();
}

HCURSOR CSetupFrame::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
