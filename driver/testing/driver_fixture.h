// Drives the driver's hooks as GDI would, on a device of the graphics engine
// with the spooler and palette calls stood in, in a machine whose clock runs
// fast (allocation and printer retries wait on it).
#pragma once

#include <gtest/gtest.h>

#include "driver/driver_hooks.h"
#include "driver/driver_pdev.h"
#include "driver/testing/devmode_builder.h"
#include "driver/testing/engine_standin.h"
#include "platform/gdi/engine/objects.h"
#include "platform/testing/temp_machine.h"

namespace korla::render::testing {

inline machine::Facts FastClock() {
  machine::Facts facts;
  facts.timeScale = 0.001;
  return facts;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    hdev_ = gdi::engine::RegisterDevice(&device_);
  }

  void TearDown() override {
    const HSURF bitmap = surface_ ? State().BitmapSurface : nullptr;
    if (surface_) DrvDisableSurface(pdev_);
    if (pdev_) DrvDisablePDEV(pdev_);
    // The driver deleted the surfaces it made.
    EXPECT_EQ(gdi::engine::SurfaceOf(surface_), nullptr);
    EXPECT_EQ(gdi::engine::SurfaceOf(bitmap), nullptr);
    EXPECT_EQ(Engine().livePalettes, 0);
    gdi::engine::UnregisterDevice(hdev_);
  }

  // A device state for `record`, as GDI makes one for a device context.
  DHPDEV EnablePDev(DriverDevmode record) {
    devmode_ = record;
    pdev_ = DrvEnablePDEV(&devmode_.Public, nullptr, 0, nullptr, sizeof caps_, reinterpret_cast<ULONG*>(&caps_),
                          sizeof devinfo_, &devinfo_, hdev_, nullptr, printer_);
    device_.dhpdev = pdev_;
    if (pdev_) DrvCompletePDEV(pdev_, hdev_);
    return pdev_;
  }

  // The device state and its surface; the SURFOBJ GDI passes to the page hooks.
  SURFOBJ* Enable(DriverDevmode record) {
    if (!EnablePDev(record)) return nullptr;
    surface_ = DrvEnableSurface(pdev_);
    return EngLockSurface(surface_);
  }

  DriverPDev& State() { return *reinterpret_cast<DriverPDev*>(pdev_); }

  korla::testing::TempMachine machine_{FastClock()};
  gdi::engine::Device device_;  // its `aborted` is EngCheckAbort's answer
  HDEV hdev_ = nullptr;
  HANDLE printer_ = reinterpret_cast<HANDLE>(0x1234);
  DriverDevmode devmode_{};
  GDIINFO caps_{};
  DEVINFO devinfo_{};
  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
};

}  // namespace korla::render::testing
