/*
 * Reads the configured models into fixed-size records and answers two questions about them:
 * whether a name is exactly of type "1", and whether a local printer already uses a driver named
 * like any model. The driver check rebuilds the list from the configuration on every call.
 */
#include "setup/program/shared/model_list.h"

#include <algorithm>
#include <memory>

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/setup_config.h"

namespace {

constexpr std::size_t kModelFieldCapacity = 128;  // 127 characters and the terminator

}  // namespace

ModelList BuildModelList() {
  ConfigList entries;
  ModelList models;
  // A failed read gives an empty list.
  if (!GetConfigList(setup::paths::kModelInfo, "type", entries)) return models;
  for (const ConfigEntry& entry : entries) {
    ModelRecord record{};
    // Fields hold 256 characters, but copies are cut to the 128 capacity, so a 200-character name
    // is kept as 127 characters.
    korla::text::CopyTruncated(korla::text::View(entry.szAttr), record.szType, kModelFieldCapacity);
    korla::text::CopyTruncated(korla::text::View(entry.szText), record.szName, kModelFieldCapacity);
    models.push_back(record);
  }
  return models;
}

bool IsModelType1(LPCWSTR modelName, const ModelList& models) {
  const std::u16string_view name = korla::text::View(modelName);
  return std::any_of(models.begin(), models.end(), [&](const ModelRecord& record) {
    return korla::text::View(record.szName) == name && korla::text::View(record.szType) == u"1";
  });
}

bool IsProductDriverInstalled() {
  const ModelList models = BuildModelList();
  DWORD needed = 0;
  DWORD count = 0;
  // The first call only sizes the buffer and must fail with ERROR_INSUFFICIENT_BUFFER; success
  // there, or any other error, gives false.
  if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return false;
  auto buffer = std::make_unique<BYTE[]>(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.get(), needed, &needed, &count)) return false;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  for (DWORD i = 0; i < count; ++i) {
    const std::u16string_view driver = korla::text::View(printers[i].pDriverName);
    for (const ModelRecord& model : models)
      if (driver == korla::text::View(model.szName)) return true;
  }
  return false;
}
