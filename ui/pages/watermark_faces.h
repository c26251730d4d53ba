// The font faces the text editor offers: built once per process from the
// screen's fonts and kept until the sheet applies or cancels.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace korla::ui {

struct FaceEntry {
  std::u16string Name;  // at most 31 characters
  bool TrueType;        // else a device font
  BYTE Charset;
};

// The cached faces, building them on first use; raster-only faces and
// repeated names are left out.
std::vector<FaceEntry> FaceList();
// The TrueType faces' names sorted code unit by code unit.
std::vector<std::u16string> SortedTrueTypeFaces(const std::vector<FaceEntry>& faces);
// Frees the cache; the next use builds it again.
void ReleaseFaceList();

}  // namespace korla::ui
