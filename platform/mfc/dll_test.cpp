#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/mfc/mfc.h"
#include "platform/resources/test_modules.h"

namespace {

using korla::resources::testing::LoadBuiltModule;

class MfcDll : public korla::testing::MachineTest {
 protected:
  static std::vector<std::string> LogLines() {
    std::ifstream in(korla::machine::DebugLogPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("test dll:")) lines.push_back(line);
    return lines;
  }
};

TEST_F(MfcDll, RunsItsApplicationAndKeepsItsOwnModuleState) {
  HMODULE dll = LoadBuiltModule("MfcTestDll.dll");
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"test dll: InitInstance"});

  using Probe = BOOL(WINAPI*)(HINSTANCE*, LPWSTR, int);
  auto probe = reinterpret_cast<Probe>(reinterpret_cast<void*>(GetProcAddress(dll, "TestDllModule")));
  ASSERT_NE(probe, nullptr);
  HINSTANCE seen = nullptr;
  WCHAR text[64] = {};
  ASSERT_TRUE(probe(&seen, text, 64));
  EXPECT_EQ(seen, dll);
  EXPECT_EQ(std::u16string(text), u"From the test DLL");
  // The caller's state is untouched by the call.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));

  EXPECT_TRUE(FreeLibrary(dll));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"test dll: InitInstance", "test dll: ExitInstance"}));
}

TEST_F(MfcDll, WhoseInitInstanceRefusesIsNotLoaded) {
  SetLastError(0);
  EXPECT_EQ(LoadBuiltModule("MfcRefusingDll.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"test dll: InitInstance", "test dll: ExitInstance"}));
  EXPECT_EQ(GetModuleHandleW(u"MfcRefusingDll.dll"), nullptr);
}

}  // namespace
