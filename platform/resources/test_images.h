// Resource images for the loader tests: the compiled sample module, and the
// test seam that serves images to the loaders under made-up module handles.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "platform/resources/resources.h"

namespace korla::resources::testing {

inline std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

inline std::filesystem::path SampleModulePath() { return std::filesystem::path(KORLA_BIN_DIR) / "ResSample.dll"; }
inline std::filesystem::path TestDataPath(const char* name) {
  return std::filesystem::path(__FILE__).parent_path() / "testdata" / name;
}

// Module handles the tests make up; each serves the image held for it.
inline const HMODULE kSample = reinterpret_cast<HMODULE>(0x10000);
inline const HMODULE kOther = reinterpret_cast<HMODULE>(0x20000);

struct ServedImages {
  std::vector<std::byte> sample;
  std::vector<std::byte> other;
};
inline ServedImages g_served;

inline std::span<const std::byte> ServeImage(HMODULE module) {
  if (module == kSample) return g_served.sample;
  if (module == kOther) return g_served.other;
  return {};
}

}  // namespace korla::resources::testing
