// LoadImageW for icons and LoadIconW: icons of modules, of .ico files and the system's.
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/icon.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/text.h"
#include "platform/resources/icon_loader.h"
#include "platform/resources/machine_file.h"
#include "platform/resources/resources.h"
#include "platform/resources/system_icons.h"

namespace korla::resources {
namespace {

constexpr UINT kIconFlags = LR_DEFAULTCOLOR | LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION | LR_SHARED;

// The shared icons: a module, a resource name ("#12" or the name in capitals)
// and the size asked for (0 for the entry's own). The icon file is kept with
// the handle, so that a module loaded where a freed one was finds its own.
using SharedKey = std::tuple<HINSTANCE, std::u16string, LONG, LONG>;
struct SharedIcon {
  std::vector<std::byte> file;
  HICON icon = nullptr;
};

struct SharedIcons {
  std::mutex mutex;
  std::map<SharedKey, SharedIcon> icons;
};

SharedIcons& Shared() {
  static SharedIcons* shared = new SharedIcons;  // shared icons live as long as the process
  return *shared;
}

std::u16string NameKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return u"#" + text::Utf8ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
  return text::ToUpper(text::View(name));  // as resource names compare
}

HICON Insert(gdi::IconImage image, bool shared) {
  auto icon = std::make_shared<gdi::Icon>();
  icon->hotspot = POINT{image.width() / 2, image.height() / 2};
  icon->image = std::move(image);
  icon->shared = shared;
  return gdi::InsertIcon(std::move(icon));
}

// The icon of an icon file at the size asked for (0: the first entry's).
HICON FromFile(std::span<const std::byte> bytes, LONG cx, LONG cy, bool shared) {
  const std::span<const BYTE> file(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  const auto entries = gdi::ReadIconDirectory(file);
  if (entries && !entries->empty()) {
    if (cx == 0) cx = entries->front().width;
    if (cy == 0) cy = entries->front().height;
  }
  const gdi::IconEntry* entry = entries ? gdi::ChooseIconEntry(*entries, cx, cy) : nullptr;
  auto image = entry ? gdi::DecodeIconEntry(entry->image) : std::nullopt;
  auto scaled = image ? gdi::ScaleIconImage(*image, cx, cy) : std::nullopt;
  if (!scaled) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  return Insert(std::move(*scaled), shared);
}

HICON SharedFromModule(HINSTANCE instance, LPCWSTR name, std::span<const std::byte> file, LONG cx, LONG cy) {
  SharedIcons& shared = Shared();
  std::lock_guard lock(shared.mutex);
  SharedIcon& slot = shared.icons[SharedKey{instance, NameKey(name), cx, cy}];
  if (slot.icon && std::equal(slot.file.begin(), slot.file.end(), file.begin(), file.end())) return slot.icon;
  HICON icon = FromFile(file, cx, cy, true);
  if (icon) slot = SharedIcon{std::vector<std::byte>(file.begin(), file.end()), icon};
  return icon;
}

// A system icon drawn at the size asked for (a side of 0 takes the other side, or the default size).
HICON DrawSystem(LPCWSTR name, LONG cx, LONG cy, bool shared) {
  const LONG size = cx ? cx : cy ? cy : gdi::kIconSize;
  auto image = SystemIconImage(name, size);
  auto scaled = image ? gdi::ScaleIconImage(*image, cx ? cx : size, cy ? cy : size) : std::nullopt;
  if (!scaled) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Insert(std::move(*scaled), shared);
}

HICON System(LPCWSTR name, LONG cx, LONG cy, bool shared) {
  if (!shared) return DrawSystem(name, cx, cy, false);
  SharedIcons& icons = Shared();
  std::lock_guard lock(icons.mutex);
  SharedIcon& slot = icons.icons[SharedKey{nullptr, NameKey(name), cx, cy}];
  if (!slot.icon) slot.icon = DrawSystem(name, cx, cy, true);
  return slot.icon;
}

}  // namespace

HANDLE LoadIconImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags) {
  const bool fromFile = flags & LR_LOADFROMFILE;
  if ((flags & ~kIconFlags) || cx < 0 || cy < 0 || !name || (fromFile && IS_INTRESOURCE(name))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & LR_DEFAULTSIZE) {
    if (cx == 0) cx = gdi::kIconSize;
    if (cy == 0) cy = gdi::kIconSize;
  }
  const bool shared = flags & LR_SHARED;
  if (fromFile) {
    auto file = ReadMachineFile(name);
    return file ? FromFile(*file, cx, cy, false) : nullptr;
  }
  if (!instance && IsSystemIcon(name)) return System(name, cx, cy, shared);
  const auto file = IconFile(instance, name);
  if (file.empty()) return nullptr;
  return shared ? SharedFromModule(instance, name, file, cx, cy) : FromFile(file, cx, cy, false);
}

}  // namespace korla::resources

WINAPI_EXPORT HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HICON>(korla::resources::LoadIconImage(instance, name, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}
