// Module states: which module's instance and resources the class library
// works with. The program has one; an MFC-style DLL has its own, which its
// exported functions switch to for the duration of a call with
// AFX_MANAGE_STATE(AfxGetStaticModuleState()). The current state is per thread.
#pragma once

#include "platform/kernel/types.h"

class CWinApp;

struct KORLA_EXPORT AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;  // where templates and strings are loaded from
  CWinApp* m_pCurrentWinApp = nullptr;
};

// Makes `state` current until the end of the scope.
class KORLA_EXPORT AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* previous_;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 korlaManagedState(state)

KORLA_EXPORT AFX_MODULE_STATE* AfxGetModuleState();
// The state of the module this code is linked into; defined only in
// MFC-style DLLs (by linking korla_mfc_dll).
AFX_MODULE_STATE* AfxGetStaticModuleState();

KORLA_EXPORT HINSTANCE AfxGetInstanceHandle();
KORLA_EXPORT HINSTANCE AfxGetResourceHandle();
KORLA_EXPORT void AfxSetResourceHandle(HINSTANCE resources);
KORLA_EXPORT CWinApp* AfxGetApp();

namespace korla::mfc {

// The program's module state: its instance and resource handles start as the
// main program's module.
KORLA_EXPORT AFX_MODULE_STATE* ProgramModuleState();

}  // namespace korla::mfc
