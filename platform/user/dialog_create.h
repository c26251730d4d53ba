// Making a dialog from template bytes, for the dialog functions.
#pragma once

#include <cstddef>
#include <span>

#include "platform/user/dialog.h"

namespace korla::user {

enum class DialogKind { kModeless, kModal, kPage };

// Makes a dialog; a page of a property sheet becomes a hidden child control parent.
HWND CreateDialogFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND parent, DLGPROC procedure,
                              LPARAM param, DialogKind kind);

// A template given by address only: its reader stops where the template ends.
inline std::span<const std::byte> IndirectTemplate(LPCDLGTEMPLATEW dialogTemplate) {
  return std::span(reinterpret_cast<const std::byte*>(dialogTemplate), std::size_t{1} << 20);
}

// At the dialog window's WM_NCCREATE: gives it the procedure of the dialog
// being made, so the procedure sees the window's first messages.
LRESULT TakePendingDialogProcedure(HWND window);

}  // namespace korla::user
