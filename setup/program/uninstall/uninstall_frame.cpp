/*
 * The uninstaller's frame dialog. The constructor reads the model list and loads the first
 * language module found beside the program, making it the resource source. OnInitDialog checks
 * rights and shows the list page, and ShowListPage, ShowProgressPage and ShowFinishedPage move
 * m_nState. That state decides what a close does: the list page asks first, a running removal
 * ignores it, and the finished state closes. In the finished state, when m_bSelfDelete is set, it
 * also writes and starts a batch in the temp folder.
 */
#include "setup/program/uninstall/uninstall_frame.h"

#include <string>

#include "platform/kernel/text.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/string_text.h"
#include "setup/operations/system_operations.h"
#include "setup/program/uninstall/uninstall_complete.h"
#include "setup/program/uninstall/uninstall_doing.h"
#include "setup/program/uninstall/uninstall_list.h"
#include "setup/program/uninstall/uninstall_paths.h"

namespace {

constexpr UINT IDS_NO_WINDOWS_98 = 168;
constexpr UINT IDS_NOT_ADMINISTRATOR = 308;
constexpr UINT IDS_CONFIRM_QUIT = 309;
constexpr std::size_t kKeyCapacity = 128;
constexpr LPCWSTR kBatchName = u"DelSelf.bat";

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_UnistallMainManage, CUninstallerFrame)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlg_UnistallMainManage::CDlg_UnistallMainManage(CWnd* parent) : CUninstallerFrame(IDD_UNINSTALL_MAIN_MANAGE, parent) {
  LoadUninstallModels();
  LoadUninstallLanguageDll();
}

CDlg_UnistallMainManage::~CDlg_UnistallMainManage() {
  delete m_pListPage;
  delete m_pProgressPage;
  delete m_pFinishedPage;
}

void CDlg_UnistallMainManage::LoadUninstallModels() { m_models = BuildModelList(); }

void CDlg_UnistallMainManage::LoadUninstallLanguageDll() {
  ConfigList modules;
  GetConfigList(setup::paths::kUninstallDll, "ID", modules);
  const std::u16string folder = setup::ProgramFolder();
  // Only the first module whose path fits and whose file exists is tried. With entries A (missing)
  // and B (present), B is loaded and later entries are never tried, even if loading B fails.
  for (const ConfigEntry& module : modules) {
    const std::u16string path = folder + std::u16string(setup::FileNamePart(module.szText));
    if (!setup::Fits(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    m_hLangDll = LoadLibraryW(path.c_str());
    if (m_hLangDll) korla::text::CopyTruncated(korla::text::View(module.szAttr), m_szLanguage, kKeyCapacity);
    break;
  }
  LoadPictureDll();
  // Only a loaded module becomes the resource source, so later texts and dialogs come from it.
  if (m_hLangDll) AfxSetResourceHandle(m_hLangDll);
}

BOOL CDlg_UnistallMainManage::OnInitDialog() {
  CDialog::OnInitDialog();
  // The refusal message has already been shown, so the dialog just ends.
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

void CDlg_UnistallMainManage::ShowListPage() {
  m_nState = STATE_UNINSTALL_LIST;
  EnableCloseCommand(true);
  ShowChildPage(m_pListPage);
}

void CDlg_UnistallMainManage::ShowProgressPage() {
  m_nState = STATE_UNINSTALL_RUNNING;
  // The state is set before CreatePage so that a page which falls back to the list can overwrite
  // it.
  EnableCloseCommand(false);
  CreatePage(m_pProgressPage);
  // A page whose removal could not start has gone back to the list.
  if (m_nState != STATE_UNINSTALL_RUNNING) return;
  ShowChildPage(m_pProgressPage);
}

void CDlg_UnistallMainManage::ShowFinishedPage() {
  m_nState = STATE_UNINSTALL_FINISHED;
  EnableCloseCommand(true);
  ShowChildPage(CreatePage(m_pFinishedPage));
}

void CDlg_UnistallMainManage::OnClose() {
  switch (m_nState) {
    case STATE_UNINSTALL_LIST:
      if (ShowStringMessage(IDS_CONFIRM_QUIT, MB_OKCANCEL) == IDOK) CDialog::OnClose();
      return;
    case STATE_UNINSTALL_RUNNING:
      // A close is ignored while the removal thread is working.
      return;
    default:
      CDialog::OnClose();
      // The batch is written only after the dialog's own close has run.
      if (m_bSelfDelete) WriteSelfDeleteBatch();
  }
}

void CDlg_UnistallMainManage::RemoveUninstallerFolder() {
  // Resources are pointed back at the program before the module is freed, so no later text load
  // reaches a freed module.
  AfxSetResourceHandle(AfxGetInstanceHandle());
  if (m_hLangDll) FreeLibrary(m_hLangDll);
  m_hLangDll = nullptr;
  setup::DeleteTreeBelow(setup::SystemFolder(), setup::JoinedFolderChain(), true);
}

void CDlg_UnistallMainManage::WriteSelfDeleteBatch() {
  WCHAR program[MAX_PATH] = {};
  // A cut path would name another file: the batch would loop for ever.
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  // GetModuleFileNameW returns 0 on failure and MAX_PATH when it had to cut the path.
  if (length == 0 || length >= MAX_PATH) return;
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::u16string batch(temp);
  if (!batch.empty() && batch.back() != u'\\') batch += u'\\';
  batch += kBatchName;
  // The batch's full path must also fit in MAX_PATH, or nothing is written.
  if (batch.size() >= MAX_PATH) return;
  const std::optional<std::string> text = setup::SelfDeleteBatchText(program, batch);
  if (!text) {
    OutputDebugStringW(u"DelSelf.bat: a path does not survive the ANSI code page");
    return;
  }
  // CREATE_ALWAYS replaces any batch left from an earlier run.
  HANDLE file = CreateFileW(batch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, text->data(), static_cast<DWORD>(text->size()), &written, nullptr);
  CloseHandle(file);
  // After a short or failed write the batch is not started, so only a whole file is run.
  if (!wrote || written != text->size()) return;
  // Started hidden, the batch deletes the program and then itself.
  ShellExecuteW(nullptr, u"open", batch.c_str(), nullptr, nullptr, SW_HIDE);
}
