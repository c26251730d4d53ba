// Reading DLGTEMPLATE and DLGTEMPLATEEX bytes into a dialog description.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

// A name or an ordinal, as templates store class names, titles and menus.
struct NameOrOrdinal {
  std::u16string name;
  WORD ordinal = 0;  // used when name is empty and hasOrdinal is set
  bool hasOrdinal = false;
  bool empty() const { return name.empty() && !hasOrdinal; }
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  bool italic = false;
  BYTE charset = 0;
  std::u16string face;
  std::vector<DialogItemTemplate> items;
};

// Reads a template; nullopt when it is cut short or otherwise malformed.
KORLA_EXPORT std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes);

// The class name of a predefined control ordinal (0x80 "Button" ...).
std::u16string ControlClassName(const NameOrOrdinal& windowClass);

}  // namespace korla::user
