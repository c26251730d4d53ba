// The window classes of this process: those a module registers and the
// system's own (the dialog class and the controls), which every module sees.
#pragma once

#include <memory>

#include "platform/user/mouse.h"
#include "platform/user/window_table.h"

namespace korla::user {

// Registers a class of the layer at load time; `atom` is its fixed number
// (0 for none), e.g. 0x8002 for "#32770"; `cursor` a system cursor.
struct SystemClass {
  SystemClass(LPCWSTR name, WNDPROC procedure, int windowExtra, ATOM atom = 0, UINT style = 0,
              LPCWSTR cursor = IDC_ARROW);
};

// The class CreateWindowExW would use; sets ERROR_CANNOT_FIND_WND_CLASS when none.
std::shared_ptr<WindowClass> FindClass(HINSTANCE instance, LPCWSTR name);

// A class name or atom as text ("#32770" for the dialog atom).
std::u16string ClassNameText(LPCWSTR name);

}  // namespace korla::user
