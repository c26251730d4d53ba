// Tests of the status programs' pieces with the English language module as
// the current resource module, in a machine of their own.
#pragma once

#include <gtest/gtest.h>

#include "platform/kernel/process.h"
#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"

namespace korla::sm::testing {

class LanguageModuleTest : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(korla::kernel::InstallProgram(KORLA_BIN_DIR "/Wardletenus.dll", u"C:\\Wardlet\\Wardletenus.dll"));
    module_ = LoadLibraryW(u"C:\\Wardlet\\Wardletenus.dll");
    ASSERT_NE(module_, nullptr);
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    AfxSetResourceHandle(previous_);
    FreeLibrary(module_);
  }

 private:
  HMODULE module_ = nullptr;
  HINSTANCE previous_ = nullptr;
};

}  // namespace korla::sm::testing
