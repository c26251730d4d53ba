#include "platform/devices/device_instances.h"

#include <mutex>
#include <vector>

#include "platform/kernel/text.h"

namespace korla::devices {
namespace {

struct Table {
  std::mutex mutex;
  std::vector<std::u16string> ids;  // DEVINST n is ids[n - 1]
};
Table& table() {
  static auto* t = new Table;
  return *t;
}

}  // namespace

DEVINST DevInstOf(std::u16string_view instanceId) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  for (std::size_t i = 0; i < t.ids.size(); ++i)
    if (text::EqualsNoCase(t.ids[i], instanceId)) return static_cast<DEVINST>(i + 1);
  t.ids.emplace_back(instanceId);
  return static_cast<DEVINST>(t.ids.size());
}

std::optional<std::u16string> InstanceIdOf(DEVINST devInst) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (devInst == 0 || devInst > t.ids.size()) return std::nullopt;
  return t.ids[devInst - 1];
}

bool EnumeratorSelects(std::u16string_view enumerator, std::u16string_view instanceId) {
  if (enumerator.empty() || instanceId.size() < enumerator.size()) return false;
  if (!text::EqualsNoCase(instanceId.substr(0, enumerator.size()), enumerator)) return false;
  return instanceId.size() == enumerator.size() || instanceId[enumerator.size()] == u'\\';
}

}  // namespace korla::devices
