// setup.exe: the installer, or in uninstall mode the uninstaller. One
// instance of each mode runs at a time; a second one brings the first
// forward and ends.
#include <string>

#include "platform/kernel/text.h"
#include "platform/mfc/mfc.h"
#include "setup/program/install/main_manage.h"
#include "setup/program/start_request.h"
#include "setup/program/uninstall/uninstall_frame.h"

namespace {

struct ModeNames {
  LPCWSTR windowClass;
  LPCWSTR mutex;
};

constexpr ModeNames kInstallNames{u"K7DUNE SFP WNDCLASS_INS", u"Local\\SFP_K7DUNE_FLAG_INS"};
constexpr ModeNames kUninstallNames{u"K7DUNE SFP WNDCLASS_UNI", u"Local\\SFP_K7DUNE_FLAG_UNI"};
constexpr DWORD kRelaunchWaitMs = 200;

// The uninstaller runs only from its installed place: three folder levels
// below the system directory.
bool LiesThreeLevelsBelowSystemFolder() {
  WCHAR program[1024] = {};
  GetModuleFileNameW(nullptr, program, static_cast<DWORD>(std::size(program)));
  std::u16string path(program);
  for (int level = 0; level < 4; ++level) {
    const std::size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos) return false;
    path.resize(slash);
  }
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return korla::text::EqualsNoCase(path, korla::text::View(system));
}

// Hands the focus to the running instance: its last active pop-up (a
// message box, say) comes forward, the frame restored when minimised.
void BringRunningInstanceForward(LPCWSTR windowClass) {
  HWND running = FindWindowW(windowClass, nullptr);
  if (!running) return;
  HWND popup = GetLastActivePopup(running);
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  SetForegroundWindow(popup);
}

// The system dialog class under the mode's name, so that the frame's
// template can name it. The class is global to the program: the template
// comes from the language module, or from the program when none loads.
void RegisterFrameClass(HINSTANCE instance, LPCWSTR windowClass) {
  WNDCLASSW frameClass{};
  GetClassInfoW(instance, u"#32770", &frameClass);
  frameClass.lpszClassName = windowClass;
  frameClass.style |= CS_GLOBALCLASS;
  AfxRegisterClass(&frameClass);
}

class CEasyInsatllApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    AfxOleInit();

    const std::optional<setup::StartRequest> request = setup::DecideStart(korla::text::View(GetCommandLineW()));
    if (!request) {
      OutputDebugStringW(u"CommandLineToArgvW error");
      return FALSE;
    }
    OutputDebugStringW(GetCommandLineW());
    if (request->waitBeforeInstanceTest) Sleep(kRelaunchWaitMs);
    const bool uninstall = request->mode == setup::SetupMode::kUninstall;
    if (uninstall && !LiesThreeLevelsBelowSystemFolder()) return FALSE;
    const ModeNames& names = uninstall ? kUninstallNames : kInstallNames;

    HANDLE mutex = CreateMutexW(nullptr, TRUE, names.mutex);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
      BringRunningInstanceForward(names.windowClass);
      CloseHandle(mutex);
      return FALSE;
    }
    RegisterFrameClass(m_hInstance, names.windowClass);
    if (uninstall) {
      CDlg_UnistallMainManage frame(nullptr);
      frame.DoModal();
    } else {
      CDlg_MainManage frame(nullptr, request->language.c_str());
      m_pMainWnd = &frame;
      frame.DoModal();
      m_pMainWnd = nullptr;
    }
    if (mutex) CloseHandle(mutex);
    return FALSE;
  }
};

CEasyInsatllApp theApp;

}  // namespace
