#include "setup/program/uninstall/uninstall_frame.h"

#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/program/shared/key_filter.h"
#include "setup/program/shared/page_background.h"
#include "setup/program/shared/language_list.h"
#include "setup/program/install/main_manage.h"
#include "setup/program/uninstall/uninstall_complete.h"
#include "setup/program/uninstall/uninstall_doing.h"
#include "setup/program/uninstall/uninstall_list.h"
#include "setup/program/uninstall/uninstall_paths.h"

namespace {

constexpr UINT IDS_CAPTION = 156;
constexpr UINT IDS_NO_WINDOWS_98 = 168;
constexpr UINT IDS_NOT_ADMINISTRATOR = 308;
constexpr UINT IDS_CONFIRM_QUIT = 309;
constexpr std::size_t kKeyCapacity = 128;
constexpr LPCWSTR kPictureDll = u"Tilvex64.dll";
constexpr LPCWSTR kBatchName = u"DelSelf.bat";

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_UnistallMainManage, CDialog)
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CDlg_UnistallMainManage::CDlg_UnistallMainManage(CWnd* parent) : CDialog(IDD_UNINSTALL_MAIN_MANAGE, parent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDI_SETUP);
  LoadSetupConfig();
  ReadHeadingLine();
  ReadMultiFuncType();
  LoadUninstallModels();
  LoadUninstallLanguageDll();
}

CDlg_UnistallMainManage::~CDlg_UnistallMainManage() {
  delete m_pListPage;
  delete m_pProgressPage;
  delete m_pFinishedPage;
  if (m_hLangDll) {
    AfxSetResourceHandle(AfxGetInstanceHandle());
    FreeLibrary(m_hLangDll);
  }
  if (m_hPictureDll) FreeLibrary(m_hPictureDll);
}

void CDlg_UnistallMainManage::LoadUninstallModels() { m_models = BuildModelList(); }

void CDlg_UnistallMainManage::LoadUninstallLanguageDll() {
  ConfigList modules;
  GetConfigList(setup::paths::kUninstallDll, "ID", modules);
  const std::u16string folder = setup::ProgramFolder();
  for (const ConfigEntry& module : modules) {
    const std::u16string path = folder + std::u16string(setup::FileNamePart(module.szText));
    if (!setup::Fits(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    m_hLangDll = LoadLibraryW(path.c_str());
    if (m_hLangDll) korla::text::CopyTruncated(korla::text::View(module.szAttr), m_szLanguage, kKeyCapacity);
    break;
  }
  LoadPictureDll();
  if (m_hLangDll) AfxSetResourceHandle(m_hLangDll);
}

void CDlg_UnistallMainManage::LoadPictureDll() {
  if (!UsesPictureDll(m_szLanguage)) {
    m_bUsePictureDll = 0;
    return;
  }
  m_bUsePictureDll = 1;
  const std::u16string path = setup::ProgramFolder() + kPictureDll;
  m_hPictureDll = LoadLibraryW(path.c_str());
}

BOOL CDlg_UnistallMainManage::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!CheckUninstallRights()) {
    EndDialog(IDOK);
    return TRUE;
  }
  SetWindowText(g_szTitle);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_nState = STATE_UNINSTALL_LIST;
  ShowChildPage(CreatePage(m_pListPage));
  return TRUE;
}

bool CDlg_UnistallMainManage::CheckUninstallRights() {
  if (!IsUserAdmin()) {
    ShowStringMessage(IDS_NOT_ADMINISTRATOR, MB_OK);
    return false;
  }
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    ShowStringMessage(IDS_NO_WINDOWS_98, MB_OK, false);
    return false;
  }
  return true;
}

int CDlg_UnistallMainManage::ShowStringMessage(UINT textId, UINT type, bool readingFlags, HWND owner) {
  WCHAR caption[1024] = {};
  WCHAR text[1024] = {};
  LoadStringText(IDS_CAPTION, caption);
  LoadStringText(textId, text);
  if (readingFlags) type |= MessageBoxReadingFlags(m_szLanguage);
  return ::MessageBoxW(owner ? owner : m_hWnd, text, caption, type);
}

BOOL CDlg_UnistallMainManage::PreTranslateMessage(MSG* message) {
  if (setup::IsFilteredKey(*message)) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

template <typename Page>
Page* CDlg_UnistallMainManage::CreatePage(Page*& page) {
  if (!page) {
    page = new Page(this);
    page->Create(page->m_lpszTemplateName, this);
  }
  return page;
}

void CDlg_UnistallMainManage::ShowChildPage(CDialog* page) {
  RECT pageClient{};
  ::GetClientRect(page->m_hWnd, &pageClient);
  ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, pageClient.right, pageClient.bottom, SWP_NOZORDER);
  page->ShowWindow(SW_SHOW);
  page->SetFocus();
}

void CDlg_UnistallMainManage::EnableCloseCommand(bool enable) {
  ::EnableMenuItem(::GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void CDlg_UnistallMainManage::ShowProgressPage() {
  EnableCloseCommand(false);
  CreatePage(m_pProgressPage);
  // Without its thread nothing was removed: back to the list, where the
  // user may close, rather than a page that stays at 0.
  if (!m_pProgressPage->RemovalStarted()) {
    m_nState = STATE_UNINSTALL_LIST;
    EnableCloseCommand(true);
    ShowChildPage(m_pListPage);
    return;
  }
  ShowChildPage(m_pProgressPage);
}

void CDlg_UnistallMainManage::ShowFinishedPage() {
  EnableCloseCommand(true);
  ShowChildPage(CreatePage(m_pFinishedPage));
}

void CDlg_UnistallMainManage::OnClose() {
  switch (m_nState) {
    case STATE_UNINSTALL_LIST:
      if (ShowStringMessage(IDS_CONFIRM_QUIT, MB_OKCANCEL) == IDOK) CDialog::OnClose();
      return;
    case STATE_UNINSTALL_RUNNING:
      return;
    default:
      CDialog::OnClose();
      if (m_bSelfDelete) WriteSelfDeleteBatch();
  }
}

void CDlg_UnistallMainManage::RemoveUninstallerFolder() {
  AfxSetResourceHandle(AfxGetInstanceHandle());
  if (m_hLangDll) FreeLibrary(m_hLangDll);
  m_hLangDll = nullptr;
  setup::DeleteTreeBelow(setup::SystemFolder(), setup::JoinedFolderChain(), true);
}

void CDlg_UnistallMainManage::WriteSelfDeleteBatch() {
  WCHAR program[MAX_PATH] = {};
  // A cut path would name another file: the batch would loop for ever.
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::u16string batch(temp);
  if (!batch.empty() && batch.back() != u'\\') batch += u'\\';
  batch += kBatchName;
  if (batch.size() >= MAX_PATH) return;
  const std::optional<std::string> text = setup::SelfDeleteBatchText(program, batch);
  if (!text) {
    OutputDebugStringW(u"DelSelf.bat: a path does not survive the ANSI code page");
    return;
  }
  HANDLE file = CreateFileW(batch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, text->data(), static_cast<DWORD>(text->size()), &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != text->size()) return;
  ShellExecuteW(nullptr, u"open", batch.c_str(), nullptr, nullptr, SW_HIDE);
}

void CDlg_UnistallMainManage::OnPaint() {
  if (!setup::PaintMinimisedIcon(*this, m_hIcon)) CDialog::OnPaint();
}

HCURSOR CDlg_UnistallMainManage::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
