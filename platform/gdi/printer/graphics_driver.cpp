#include "platform/gdi/printer/graphics_driver.h"

#include <algorithm>

#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"

namespace korla::gdi::printer {

std::unique_ptr<GraphicsDriver> GraphicsDriver::Load(const std::u16string& path) {
  std::unique_ptr<GraphicsDriver> driver(new GraphicsDriver);
  driver->module_ = LoadLibraryW(path.c_str());
  if (!driver->module_) return nullptr;
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(reinterpret_cast<void*>(GetProcAddress(driver->module_, "DrvEnableDriver")));
  DRVENABLEDATA data{};
  if (!enable || !enable(kEngineVersion, sizeof(data), &data) || data.iDriverVersion < kOldestDriverVersion || !data.pdrvfn) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc <= INDEX_LAST) driver->functions_[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  for (ULONG required : {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface, INDEX_DrvDisableSurface})
    if (!driver->functions_[required]) {
      SetLastError(ERROR_BAD_DRIVER_LEVEL);
      return nullptr;
    }
  return driver;
}

GraphicsDriver::~GraphicsDriver() {
  if (!module_) return;
  if (auto disable = Function<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  FreeLibrary(module_);
}

std::unique_ptr<DeviceState> DeviceState::Enable(const GraphicsDriver& driver, const DEVMODEW* devmode, const std::u16string& deviceName,
                                                 HANDLE printer, std::function<bool()> cancelled) {
  std::unique_ptr<DeviceState> state(new DeviceState(driver));
  state->device_.cancelled = std::move(cancelled);
  std::copy(driver.functions(), driver.functions() + INDEX_LAST + 1, state->device_.functions);
  state->hdev_ = engine::RegisterDevice(&state->device_);
  std::u16string name = deviceName;
  auto enable = driver.Function<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  // The driver may keep or repair the DEVMODE it is given; it gets its own copy.
  std::vector<BYTE> copy;
  if (devmode) copy.assign(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + devmode->dmDriverExtra);
  DHPDEV dhpdev = enable(copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data()), nullptr, HS_DIAGCROSS + 1, state->patterns_,
                         sizeof(GDIINFO), reinterpret_cast<ULONG*>(&state->gdiInfo_), sizeof(DEVINFO), &state->devInfo_, state->hdev_,
                         name.data(), printer);
  if (!dhpdev) {
    engine::UnregisterDevice(state->hdev_);
    state->hdev_ = nullptr;
    return nullptr;
  }
  state->device_.dhpdev = dhpdev;
  driver.Function<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev, state->hdev_);
  return state;
}

DeviceState::~DeviceState() {
  if (!hdev_) return;
  DisableSurface();
  driver_.Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device_.dhpdev);
  engine::UnregisterDevice(hdev_);
}

bool DeviceState::EnableSurface() {
  HSURF hsurf = driver_.Function<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device_.dhpdev);
  surface_ = hsurf ? EngLockSurface(hsurf) : nullptr;
  return surface_ != nullptr;
}

void DeviceState::DisableSurface() {
  if (!surface_) return;
  EngUnlockSurface(surface_);
  surface_ = nullptr;
  driver_.Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device_.dhpdev);
}

}  // namespace korla::gdi::printer
