// Engine surfaces, devices, palettes, memory and the cancel test.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/engine/objects.h"
#include "platform/gdi/engine/pixels.h"
#include "platform/kernel/errors.h"

namespace korla::gdi::engine {
namespace {

// Objects behind engine handles, by handle value.
template <class T>
class HandleTable {
 public:
  std::uintptr_t Add(std::unique_ptr<T> object) {
    std::lock_guard lock(mutex_);
    std::uintptr_t handle = next_ += 8;
    objects_[handle] = std::move(object);
    return handle;
  }
  T* Find(std::uintptr_t handle) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  bool Remove(std::uintptr_t handle) {
    std::unique_ptr<T> gone;
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    if (it == objects_.end()) return false;
    gone = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t next_ = 0x10000;
  std::unordered_map<std::uintptr_t, std::unique_ptr<T>> objects_;
};

HandleTable<Surface>& Surfaces() {
  static auto* table = new HandleTable<Surface>;  // lives to the end of the process
  return *table;
}
HandleTable<Palette>& Palettes() {
  static auto* table = new HandleTable<Palette>;
  return *table;
}

std::mutex devicesMutex;
std::unordered_map<std::uintptr_t, Device*>& Devices() {
  static auto* devices = new std::unordered_map<std::uintptr_t, Device*>;
  return *devices;
}

template <class H>
std::uintptr_t Value(H handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

HSURF AddSurface(std::unique_ptr<Surface> surface) {
  Surface* s = surface.get();
  auto handle = reinterpret_cast<HSURF>(Surfaces().Add(std::move(surface)));
  s->so.hsurf = handle;
  return handle;
}

}  // namespace

HDEV RegisterDevice(Device* device) {
  static std::uintptr_t next = 0x20000;
  std::lock_guard lock(devicesMutex);
  next += 8;
  Devices()[next] = device;
  return reinterpret_cast<HDEV>(next);
}

void UnregisterDevice(HDEV hdev) {
  std::lock_guard lock(devicesMutex);
  Devices().erase(Value(hdev));
}

Device* DeviceOf(HDEV hdev) {
  std::lock_guard lock(devicesMutex);
  auto it = Devices().find(Value(hdev));
  return it == Devices().end() ? nullptr : it->second;
}

Surface* SurfaceOf(HSURF hsurf) { return Surfaces().Find(Value(hsurf)); }

const Palette* PaletteOf(HPALETTE palette) { return Palettes().Find(Value(palette)); }

}  // namespace korla::gdi::engine

using namespace korla::gdi::engine;

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  int bits = BitsOf(iFormat);
  if (bits == 0 || sizl.cx <= 0 || sizl.cy <= 0 || sizl.cx > (1 << 24) || sizl.cy > (1 << 24)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LONG minimum = static_cast<LONG>((static_cast<int64_t>(sizl.cx) * bits + 7) / 8);
  auto surface = std::make_unique<Surface>();
  LONG stride;
  BYTE* base;
  if (pvBits) {
    stride = lWidth < 0 ? -lWidth : lWidth;
    if (stride < minimum) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    base = static_cast<BYTE*>(pvBits);
  } else {
    stride = static_cast<LONG>((static_cast<int64_t>(sizl.cx) * bits + 31) / 32 * 4);
    std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(sizl.cy);
    if (size > (std::size_t{1} << 30)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    surface->owned.assign(size, 0);
    base = surface->owned.data();
  }
  SURFOBJ& so = surface->so;
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(sizl.cy));
  so.pvBits = base;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_DONTCACHE | BMF_USERMEM | BMF_NOTSYSMEM));
  if (fl & BMF_TOPDOWN) {
    so.pvScan0 = base;
    so.lDelta = stride;
  } else {
    so.pvScan0 = base + static_cast<std::size_t>(sizl.cy - 1) * stride;
    so.lDelta = -stride;
  }
  so.iUniq = 1;
  return reinterpret_cast<HBITMAP>(AddSurface(std::move(surface)));
}

HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  surface->so.dhsurf = dhsurf;
  surface->so.sizlBitmap = sizl;
  surface->so.iBitmapFormat = iFormatCompat;
  surface->so.iType = STYPE_DEVICE;
  return AddSurface(std::move(surface));
}

BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* surface = SurfaceOf(hsurf);
  Device* device = DeviceOf(hdev);
  if (!surface || !device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  surface->so.hdev = hdev;
  surface->so.dhpdev = device->dhpdev;
  surface->hooks = flHooks;
  return TRUE;
}

SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* surface = SurfaceOf(hsurf);
  if (!surface) return nullptr;
  ++surface->locks;
  return &surface->so;
}

VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  if (!pso) return;
  if (Surface* surface = SurfaceOf(pso->hsurf); surface && &surface->so == pso && surface->locks > 0) --surface->locks;
}

BOOL APIENTRY EngDeleteSurface(HSURF hsurf) { return Surfaces().Remove(reinterpret_cast<std::uintptr_t>(hsurf)) ? TRUE : FALSE; }

BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  Surface* surface = SurfaceOf(hsurf);
  if (!surface) return FALSE;
  surface->banding = true;
  return TRUE;
}

BOOL APIENTRY EngCheckAbort(SURFOBJ* pso) {
  if (!pso) return FALSE;
  Device* device = DeviceOf(pso->hdev);
  return device && (device->aborted.load() || (device->cancelled && device->cancelled())) ? TRUE : FALSE;
}

HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) {
  auto palette = std::make_unique<Palette>();
  palette->mode = iMode;
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors == 0 || cColors > 65536) return nullptr;
      palette->colors.assign(cColors, 0);
      if (pulColors) std::memcpy(palette->colors.data(), pulColors, cColors * sizeof(ULONG));
      break;
    case PAL_BITFIELDS: palette->colors = {flRed, flGreen, flBlue}; break;
    case PAL_RGB:
    case PAL_BGR: break;
    default: return nullptr;
  }
  return reinterpret_cast<HPALETTE>(Palettes().Add(std::move(palette)));
}

BOOL APIENTRY EngDeletePalette(HPALETTE hpal) { return Palettes().Remove(reinterpret_cast<std::uintptr_t>(hpal)) ? TRUE : FALSE; }

PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
  void* block = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize ? MemSize : 1) : std::malloc(MemSize ? MemSize : 1);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

VOID APIENTRY EngFreeMem(PVOID Mem) { std::free(Mem); }

PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag) {
  if (cj > 0xFFFFFFFFu) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(cj), tag);
}

VOID APIENTRY EngFreeUserMem(PVOID pv) { std::free(pv); }
