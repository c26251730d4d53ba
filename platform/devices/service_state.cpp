#include "platform/devices/service_state.h"

#include <algorithm>

#include "platform/devices/registry_values.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry.h"

namespace korla::devices {
namespace {

constexpr std::u16string_view kServicesKey = u"SYSTEM\\CurrentControlSet\\Services";

std::u16string KeyOf(std::u16string_view name) { return std::u16string(kServicesKey) + u"\\" + std::u16string(name); }
std::u16string StatusKey(std::u16string_view name) { return KeyOf(name) + u"\\Status"; }

const std::vector<ServiceConfig>& BuiltIn() {
  static const auto* services = new std::vector<ServiceConfig>{
      {u"Spooler", u"Print Spooler", SERVICE_AUTO_START, {}, 1000},
      {u"stisvc", u"Windows Image Acquisition (WIA)", SERVICE_AUTO_START, {}, 1000},
      {u"Fax", u"Fax", SERVICE_DEMAND_START, {u"Spooler"}, 1000},
  };
  return *services;
}

std::optional<ServiceConfig> FromRegistry(const std::u16string& name) {
  const std::u16string key = KeyOf(name);
  auto start = reg::ReadDword(key, u"Start");
  if (!start) return std::nullopt;
  ServiceConfig config{name, reg::ReadString(key, u"DisplayName").value_or(name), *start,
                       reg::ReadMultiString(key, u"DependOnService").value_or(std::vector<std::u16string>{}),
                       reg::ReadDword(key, u"PendingTime").value_or(1000), reg::ReadDword(key, u"StopFails").value_or(0) != 0};
  return config;
}

bool IsPending(DWORD state) { return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING; }

bool WriteState(const ServiceConfig& config, DWORD state) {
  return reg::WriteDword(StatusKey(config.name), u"CurrentState", state) &&
         reg::WriteQword(StatusKey(config.name), u"Since", clock::NowMs());
}

}  // namespace

std::vector<ServiceConfig> AllServices() {
  std::vector<ServiceConfig> all;
  std::vector<std::u16string> deleted;
  for (const auto& key : reg::SubKeys(kServicesKey)) {
    if (reg::ReadDword(KeyOf(key), u"DeleteFlag").value_or(0)) deleted.push_back(key);
    else if (auto config = FromRegistry(key)) all.push_back(*config);
  }
  for (const auto& config : BuiltIn()) {
    auto same = [&](const std::u16string& name) { return text::EqualsNoCase(name, config.name); };
    const bool shadowed = std::any_of(all.begin(), all.end(), [&](const ServiceConfig& c) { return same(c.name); }) ||
                          std::any_of(deleted.begin(), deleted.end(), same);
    if (!shadowed) all.push_back(config);
  }
  return all;
}

std::optional<ServiceConfig> FindService(std::u16string_view name) {
  for (const auto& config : AllServices())
    if (text::EqualsNoCase(config.name, name)) return config;
  return std::nullopt;
}

SERVICE_STATUS CurrentStatus(const ServiceConfig& config) {
  const std::u16string key = StatusKey(config.name);
  DWORD state = reg::ReadDword(key, u"CurrentState").value_or(config.startType == SERVICE_AUTO_START ? SERVICE_RUNNING : SERVICE_STOPPED);
  SERVICE_STATUS status{SERVICE_WIN32_SHARE_PROCESS, state, 0, 0, 0, 0, 0};
  if (IsPending(state)) {
    const std::uint64_t since = reg::ReadQword(key, u"Since").value_or(0);
    const std::uint64_t now = clock::NowMs();
    const std::uint64_t elapsed = now > since ? now - since : 0;
    const DWORD hint = std::max<DWORD>(config.pendingMs / 4, 1);
    if (elapsed >= config.pendingMs) {
      status.dwCurrentState = state == SERVICE_START_PENDING || config.stopFails ? SERVICE_RUNNING : SERVICE_STOPPED;
    } else {
      status.dwCheckPoint = static_cast<DWORD>(1 + elapsed / hint);
      status.dwWaitHint = hint;
    }
  }
  if (status.dwCurrentState == SERVICE_RUNNING) status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
  return status;
}

std::vector<ServiceConfig> Dependants(const ServiceConfig& config) {
  std::vector<ServiceConfig> result;
  std::vector<std::u16string> seen = {config.name};
  const auto all = AllServices();
  auto visit = [&](auto&& self, const ServiceConfig& of) -> void {
    for (const auto& candidate : all) {
      const bool depends = std::any_of(candidate.dependsOn.begin(), candidate.dependsOn.end(),
                                       [&](const std::u16string& d) { return text::EqualsNoCase(d, of.name); });
      if (!depends || std::find(seen.begin(), seen.end(), candidate.name) != seen.end()) continue;
      seen.push_back(candidate.name);
      self(self, candidate);
      result.push_back(candidate);
    }
  };
  visit(visit, config);
  return result;
}

DWORD BeginStop(const ServiceConfig& config) {
  registry::Transaction transaction;
  const DWORD state = CurrentStatus(config).dwCurrentState;
  if (state == SERVICE_STOPPED) return ERROR_SERVICE_NOT_ACTIVE;
  if (state != SERVICE_RUNNING) return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  for (const auto& dependant : Dependants(config))
    if (CurrentStatus(dependant).dwCurrentState != SERVICE_STOPPED) return ERROR_DEPENDENT_SERVICES_RUNNING;
  if (!WriteState(config, SERVICE_STOP_PENDING) || transaction.Commit() != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD BeginStart(const ServiceConfig& config) {
  if (config.startType == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
  registry::Transaction transaction;
  if (CurrentStatus(config).dwCurrentState != SERVICE_STOPPED) return ERROR_SERVICE_ALREADY_RUNNING;
  // The services it depends on start with it.
  for (const auto& name : config.dependsOn) {
    auto dependency = FindService(name);
    if (!dependency) return ERROR_SERVICE_DEPENDENCY_DELETED;
    if (dependency->startType == SERVICE_DISABLED) return ERROR_SERVICE_DEPENDENCY_FAIL;
    if (CurrentStatus(*dependency).dwCurrentState == SERVICE_STOPPED && !WriteState(*dependency, SERVICE_START_PENDING))
      return ERROR_ACCESS_DENIED;
  }
  if (!WriteState(config, SERVICE_START_PENDING) || transaction.Commit() != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

bool AddService(const ServiceConfig& config) {
  if (config.name.empty() || config.name.find_first_of(u"\\/") != std::u16string::npos) return false;
  const std::u16string key = KeyOf(config.name);
  registry::Transaction transaction;
  return reg::DeleteTree(key) && reg::WriteDword(key, u"Start", config.startType) && reg::WriteString(key, u"DisplayName", config.displayName) &&
         reg::WriteMultiString(key, u"DependOnService", config.dependsOn) && reg::WriteDword(key, u"PendingTime", config.pendingMs) &&
         reg::WriteDword(key, u"StopFails", config.stopFails ? 1 : 0) &&
         reg::WriteDword(key, u"Type", SERVICE_WIN32_OWN_PROCESS) && transaction.Commit() == ERROR_SUCCESS;
}

bool RemoveService(std::u16string_view name) {
  if (name.empty() || name.find_first_of(u"\\/") != std::u16string_view::npos) return false;
  registry::Transaction transaction;
  return reg::DeleteTree(KeyOf(name)) && reg::WriteDword(KeyOf(name), u"DeleteFlag", 1) && transaction.Commit() == ERROR_SUCCESS;
}

bool IsServiceRunning(std::u16string_view name) {
  auto config = FindService(name);
  return config && CurrentStatus(*config).dwCurrentState == SERVICE_RUNNING;
}

}  // namespace korla::devices
