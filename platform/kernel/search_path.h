// Parts of Windows paths, and the search of a file name in a list of folders,
// as program and DLL look-ups do.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::kernel {

// The part after the last separator ("\" or "/").
KORLA_EXPORT std::u16string FileNameOf(std::u16string_view path);
// The part before the last separator; empty when there is none.
KORLA_EXPORT std::u16string FolderOf(std::u16string_view path);
// The name with the extension added when it has none ("wzcsapi" -> "wzcsapi.dll").
std::u16string WithDefaultExtension(std::u16string_view name, std::u16string_view extension);

// The full Windows path of the first folder's file of that name in the machine.
std::optional<std::u16string> FindInFolders(std::u16string_view name, std::initializer_list<std::u16string> folders);

}  // namespace korla::kernel
