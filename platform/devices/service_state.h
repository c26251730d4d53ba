// The configuration and state machine of the machine's services (see services.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/services.h"

namespace korla::devices {

// The configuration of a service by name (ignoring case), with its own spelling.
std::optional<ServiceConfig> FindService(std::u16string_view name);
std::vector<ServiceConfig> AllServices();

// The service's status now, on the machine's clock.
SERVICE_STATUS CurrentStatus(const ServiceConfig& config);

// Begins a stop or a start; the Windows error when the service cannot take it.
DWORD BeginStop(const ServiceConfig& config);
DWORD BeginStart(const ServiceConfig& config);

// The services that depend on one, directly or through others, those
// further away first.
std::vector<ServiceConfig> Dependants(const ServiceConfig& config);

}  // namespace korla::devices
