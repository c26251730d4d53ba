#include "platform/mfc/module_start.h"

#include "platform/mfc/win_app.h"

namespace korla::mfc {
namespace {

// Set from the first constructor of a DLL until its DllMain runs; the
// constructors and DllMain run on the thread that loads the DLL.
thread_local AFX_MODULE_STATE* constructing = nullptr;

}  // namespace

AFX_MODULE_STATE* ModuleBeingStarted() { return constructing ? constructing : ProgramModuleState(); }

void BeginDllConstruction(AFX_MODULE_STATE* state) { constructing = state; }

BOOL AttachDll(AFX_MODULE_STATE* state, HINSTANCE instance) {
  if (constructing == state) constructing = nullptr;
  state->m_hCurrentInstanceHandle = state->m_hCurrentResourceHandle = instance;
  AFX_MANAGE_STATE(state);
  CWinApp* app = state->m_pCurrentWinApp;
  if (!app) return TRUE;
  app->m_hInstance = instance;
  if (app->InitInstance()) return TRUE;
  app->ExitInstance();
  state->m_pCurrentWinApp = nullptr;  // refused: no ExitInstance again at the detach
  return FALSE;
}

void DetachDll(AFX_MODULE_STATE* state) {
  AFX_MANAGE_STATE(state);
  if (CWinApp* app = state->m_pCurrentWinApp) app->ExitInstance();
}

}  // namespace korla::mfc
