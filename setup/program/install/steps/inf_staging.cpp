/*
 * Stages an INF in the system's INF store with SetupCopyOEMInfW and returns the name the store
 * gave the copy, or nullopt when the call fails.
 */
#include "setup/program/install/steps/inf_staging.h"

namespace setup {

namespace {

constexpr DWORD kStagedNameCapacity = 1024;

}  // namespace

std::optional<std::u16string> StageInf(const std::u16string& infPath, DWORD copyStyle) {
  WCHAR staged[kStagedNameCapacity] = {};
  if (!SetupCopyOEMInfW(infPath.c_str(), nullptr, SPOST_PATH, copyStyle, staged, kStagedNameCapacity, nullptr, nullptr))
    return std::nullopt;
  return staged;
}

}  // namespace setup
