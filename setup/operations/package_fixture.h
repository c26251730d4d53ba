// Tests' side of the package: a machine holding the package tree (or a
// configuration of the test's own) in a program folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/testing/temp_machine.h"
#include "setup/operations/installed_files.h"
#include "setup/operations/setup_config.h"

namespace setup::testing {

// In-process tests run as a program of the system folder.
inline constexpr std::u16string_view kTestProgramFolder = u"C:\\Windows\\System32";

class PackageTest : public korla::testing::MachineTest {
 protected:
  // Copies the assembled package into a folder of the machine.
  void InstallPackage(std::u16string_view folder = kTestProgramFolder) {
    std::filesystem::copy(SETUP_PACKAGE_DIR, machine_.Host(folder),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // Installs the package into the program folder and loads its configuration.
  void LoadPackage() {
    InstallPackage();
    LoadSetupConfig();
  }
  // Writes a file of the machine, making its folders.
  void WriteFile(std::u16string_view path, std::string_view bytes) {
    const std::filesystem::path host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  // Loads a configuration of the test's own from the program folder.
  void LoadConfig(std::string_view xml) {
    WriteFile(std::u16string(kTestProgramFolder) + u"\\SetupCFG.xml", xml);
    LoadSetupConfig();
  }
  bool Exists(std::u16string_view path) { return std::filesystem::exists(machine_.Host(path)); }
  // Puts a file where the install's configured copy puts one, through that
  // copy: recorded as the product's unless a file was there before. The
  // loaded configuration's folder chain names the record.
  void WriteInstalledFile(std::u16string_view path, std::string_view bytes) {
    const std::u16string source = std::u16string(kTestProgramFolder) + u"\\Package source\\file";
    WriteFile(source, bytes);
    std::filesystem::create_directories(machine_.Host(path).parent_path());
    CopyRecordedFile(source, std::u16string(path));
  }
};

}  // namespace setup::testing
