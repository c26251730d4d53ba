// Resource modules for the loader tests, put into a test machine's System32
// folder and loaded by name with LoadLibraryW.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/testing/temp_machine.h"

namespace korla::resources::testing {

inline std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

// A module the build wrote into its bin folder.
inline std::filesystem::path BuiltModule(const char* name) { return std::filesystem::path(KORLA_BIN_DIR) / name; }

inline std::filesystem::path TestDataPath(const char* name) {
  return std::filesystem::path(KORLA_RESOURCE_TESTDATA) / name;
}

// Installs a module the build made into the machine's System32 folder and
// loads it by its Windows name.
inline HMODULE LoadBuiltModule(const char* name) {
  const std::u16string windowsName = korla::text::Utf8ToUtf16(name);
  if (!korla::kernel::InstallProgram(BuiltModule(name), u"C:\\Windows\\System32\\" + windowsName)) return nullptr;
  return LoadLibraryW(windowsName.c_str());
}

// Writes a module file into the machine's System32 folder and loads it by name.
inline HMODULE LoadModuleBytes(const korla::testing::TempMachine& machine, const std::u16string& name,
                               const std::vector<std::byte>& bytes) {
  std::ofstream out(machine.Host(u"C:\\Windows\\System32\\" + name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return LoadLibraryW(name.c_str());
}

}  // namespace korla::resources::testing
