// The start-up of an MFC-style DLL, linked into the DLL itself (korla_mfc_dll):
// the DLL's own module state and its DllMain.
#include "platform/kernel/module.h"
#include "platform/mfc/module_start.h"

namespace {

AFX_MODULE_STATE dllState;

// Runs before the DLL's other constructors, so that its CWinApp joins this
// module rather than the program.
struct ConstructionStart {
  ConstructionStart() { korla::mfc::BeginDllConstruction(&dllState); }
};
__attribute__((init_priority(101))) ConstructionStart constructionStart;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &dllState; }

WINAPI_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return korla::mfc::AttachDll(&dllState, instance);
  if (reason == DLL_PROCESS_DETACH) korla::mfc::DetachDll(&dllState);
  return TRUE;
}
