/*
 * Caches the screen's TrueType and device font faces, enumerated once under a mutex and kept until
 * ReleaseFaceList. FaceList returns a copy, so callers use it without holding the lock.
 * SortedTrueTypeFaces filters such a list to TrueType names in order.
 */
#include "ui/pages/watermark_faces.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

constexpr std::size_t kFaceChars = 31;

std::mutex g_facesLock;
std::optional<std::vector<FaceEntry>> g_faces;

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto& faces = *reinterpret_cast<std::vector<FaceEntry>*>(param);
  // Raster-only faces are skipped; returning 1 keeps the enumeration going.
  if (!(type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE))) return 1;
  // Names are cut to 31 characters before the duplicate check, so faces that differ only after
  // that share one entry.
  const std::u16string name(FieldText(font->lfFaceName).substr(0, kFaceChars));
  // With DEFAULT_CHARSET a face can be reported once per character set; only the first report is
  // kept, with its character set.
  if (std::none_of(faces.begin(), faces.end(), [&](const FaceEntry& f) { return f.Name == name; }))
    faces.push_back({name, (type & TRUETYPE_FONTTYPE) != 0, font->lfCharSet});
  return 1;
}

std::vector<FaceEntry> EnumerateFaces() {
  std::vector<FaceEntry> faces;
  HDC screen = GetDC(nullptr);
  if (!screen) return faces;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);
  return faces;
}

}  // namespace

std::vector<FaceEntry> FaceList() {
  std::lock_guard lock(g_facesLock);
  // An empty result is cached as well, including one from a failed GetDC, and is not enumerated
  // again until ReleaseFaceList.
  if (!g_faces) g_faces = EnumerateFaces();
  return *g_faces;
}

std::vector<std::u16string> SortedTrueTypeFaces(const std::vector<FaceEntry>& faces) {
  std::vector<std::u16string> names;
  for (const FaceEntry& face : faces)
    if (face.TrueType) names.push_back(face.Name);
  // Sorting compares UTF-16 code units, not locale order.
  std::sort(names.begin(), names.end());
  return names;
}

void ReleaseFaceList() {
  std::lock_guard lock(g_facesLock);
  g_faces.reset();
}

}  // namespace korla::ui
