// Which paths a picture watermark's `FileName` may name: a file on a drive
// of this machine, "X:\..." or "X:/..." (the system takes either separator),
// never a share, a device or a name relative to a current folder. The image
// dialog accepts, the preview loads and the renderer prints by this one rule.
#pragma once

#include <string_view>

namespace korla::ui {

constexpr bool IsWatermarkFilePath(std::u16string_view path) {
  const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  return path.size() >= 4 && isLetter(path[0]) && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
         path.find(u'\0') == std::u16string_view::npos;
}

}  // namespace korla::ui
