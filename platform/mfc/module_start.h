// Start-up and end of the modules of the class library: the program and
// MFC-style DLLs. A DLL links korla_mfc_dll, whose DllMain runs its
// application's InitInstance (FALSE refuses the load) and ExitInstance.
#pragma once

#include "platform/mfc/module_state.h"

namespace korla::mfc {

// The module whose application object is being constructed: a DLL while its
// constructors run, else the program.
KORLA_EXPORT AFX_MODULE_STATE* ModuleBeingStarted();
// Called first among a DLL's constructors.
KORLA_EXPORT void BeginDllConstruction(AFX_MODULE_STATE* state);
// DLL_PROCESS_ATTACH: TRUE when the DLL may stay loaded.
KORLA_EXPORT BOOL AttachDll(AFX_MODULE_STATE* state, HINSTANCE instance);
// DLL_PROCESS_DETACH.
KORLA_EXPORT void DetachDll(AFX_MODULE_STATE* state);

}  // namespace korla::mfc
