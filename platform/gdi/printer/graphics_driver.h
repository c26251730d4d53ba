// A printer graphics DLL as GDI drives it: the loaded module with its
// function table, and one enabled device state with its surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/engine/objects.h"

namespace korla::gdi::printer {

// The engine version GDI announces to DrvEnableDriver, and the oldest driver it accepts.
inline constexpr ULONG kEngineVersion = DDI_DRIVER_VERSION_NT5_01;
inline constexpr ULONG kOldestDriverVersion = DDI_DRIVER_VERSION_NT4;

class GraphicsDriver {
 public:
  // Loads the DLL and enables it; nullptr (last error set) when the DLL is
  // missing, has no DrvEnableDriver, refuses, is too old or lacks a device-state function.
  static std::unique_ptr<GraphicsDriver> Load(const std::u16string& path);
  ~GraphicsDriver();

  const PFN* functions() const { return functions_; }
  template <class F>
  F Function(ULONG index) const {
    return index <= INDEX_LAST && functions_[index] ? reinterpret_cast<F>(reinterpret_cast<void*>(functions_[index])) : nullptr;
  }

 private:
  GraphicsDriver() = default;
  HMODULE module_ = nullptr;
  PFN functions_[INDEX_LAST + 1]{};
};

// One device state of the driver (DrvEnablePDEV, DrvCompletePDEV) and, once
// enabled, its surface.
class DeviceState {
 public:
  // nullptr when DrvEnablePDEV fails. `cancelled` tells EngCheckAbort whether the job was cancelled outside GDI.
  static std::unique_ptr<DeviceState> Enable(const GraphicsDriver& driver, const DEVMODEW* devmode, const std::u16string& deviceName,
                                             HANDLE printer, std::function<bool()> cancelled);
  ~DeviceState();  // disables the surface and the device state

  bool EnableSurface();
  void DisableSurface();

  DHPDEV dhpdev() const { return device_.dhpdev; }
  const GDIINFO& gdiInfo() const { return gdiInfo_; }
  const DEVINFO& devInfo() const { return devInfo_; }
  engine::Device& device() { return device_; }
  // The surface GDI draws on (locked), or nullptr before EnableSurface.
  SURFOBJ* surface() const { return surface_; }
  const engine::Surface* surfaceRecord() const { return surface_ ? engine::SurfaceOf(surface_->hsurf) : nullptr; }

 private:
  explicit DeviceState(const GraphicsDriver& driver) : driver_(driver) {}
  const GraphicsDriver& driver_;
  engine::Device device_;
  HDEV hdev_ = nullptr;
  GDIINFO gdiInfo_{};
  DEVINFO devInfo_{};
  HSURF patterns_[HS_DIAGCROSS + 1]{};
  SURFOBJ* surface_ = nullptr;
};

}  // namespace korla::gdi::printer
