// Printer data: values under the printer's key, PrinterDriverData for the
// calls without a key name.
#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/registry_key.h"

using namespace korla::spooler;
using korla::text::View;

namespace {

constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";

std::u16string DataKeyPath(const PrinterHandle& printer, std::u16string_view key) {
  return PrinterKeyPath(printer.name) + u"\\" + std::u16string(key);
}

// The printer handle of a data call, checked for the rights a change needs.
DWORD Check(HANDLE handle, std::shared_ptr<PrinterHandle>* state, bool change) {
  *state = LookupPrinter(handle);
  if (!*state) return GetLastError();
  if (!LoadPrinter((*state)->name)) return ERROR_INVALID_PRINTER_NAME;
  if (change && !((*state)->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                             LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  std::shared_ptr<PrinterHandle> state;
  if (const DWORD rc = Check(hPrinter, &state, false)) return rc;
  if (!pcbNeeded || View(pKeyName).empty()) return ERROR_INVALID_PARAMETER;
  RegistryKey key(HKEY_LOCAL_MACHINE, DataKeyPath(*state, View(pKeyName)));
  if (!key.ok()) return ERROR_FILE_NOT_FOUND;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (const LONG rc = key.Raw(View(pValueName), &type, &data)) return static_cast<DWORD>(rc);
  *pcbNeeded = static_cast<DWORD>(data.size());
  if (pType) *pType = type;
  if (data.size() > nSize || (!data.empty() && !pData)) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(pData, data.data(), data.size());
  return ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                           LPDWORD pcbNeeded) {
  return GetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, pType, pData, nSize, pcbNeeded);
}

WINAPI_EXPORT DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                             LPBYTE pData, DWORD cbData) {
  std::shared_ptr<PrinterHandle> state;
  if (const DWORD rc = Check(hPrinter, &state, true)) return rc;
  if (View(pKeyName).empty() || !pValueName || (cbData && !pData)) return ERROR_INVALID_PARAMETER;
  if (Type == REG_DWORD && cbData != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  RegistryKey key(HKEY_LOCAL_MACHINE, DataKeyPath(*state, View(pKeyName)), true);
  if (!key.ok()) return static_cast<DWORD>(key.error());
  return static_cast<DWORD>(key.SetRaw(View(pValueName), Type, pData, cbData));
}

WINAPI_EXPORT DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetPrinterDataExW(hPrinter, kDriverDataKey.data(), pValueName, Type, pData, cbData);
}

WINAPI_EXPORT DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                            LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                            LPDWORD pcbData) {
  std::shared_ptr<PrinterHandle> state;
  if (const DWORD rc = Check(hPrinter, &state, false)) return rc;
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  RegistryKey key(HKEY_LOCAL_MACHINE, DataKeyPath(*state, kDriverDataKey));
  const auto names = key.ValueNames();
  if (cbValueName == 0 && cbData == 0) {
    // The sizes that any value's name and data need.
    if (names.empty()) return ERROR_NO_MORE_ITEMS;
    DWORD nameBytes = 0, dataBytes = 0;
    for (const auto& name : names) {
      DWORD type = 0;
      std::vector<BYTE> data;
      key.Raw(name, &type, &data);
      nameBytes = std::max(nameBytes, static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
      dataBytes = std::max(dataBytes, static_cast<DWORD>(data.size()));
    }
    *pcbValueName = nameBytes;
    *pcbData = dataBytes;
    return ERROR_SUCCESS;
  }
  if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
  const std::u16string& name = names[dwIndex];
  DWORD type = 0;
  std::vector<BYTE> data;
  if (const LONG rc = key.Raw(name, &type, &data)) return static_cast<DWORD>(rc);
  *pcbValueName = static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR));
  *pcbData = static_cast<DWORD>(data.size());
  if (pType) *pType = type;
  if (*pcbValueName > cbValueName || data.size() > cbData || !pValueName || (!data.empty() && !pData)) return ERROR_MORE_DATA;
  std::memcpy(pValueName, name.c_str(), *pcbValueName);
  if (!data.empty()) std::memcpy(pData, data.data(), data.size());
  return ERROR_SUCCESS;
}

WINAPI_EXPORT DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  std::shared_ptr<PrinterHandle> state;
  if (const DWORD rc = Check(hPrinter, &state, true)) return rc;
  RegistryKey key(HKEY_LOCAL_MACHINE, DataKeyPath(*state, kDriverDataKey), true);
  if (!key.ok()) return static_cast<DWORD>(key.error());
  const std::u16string name(View(pValueName));
  return static_cast<DWORD>(RegDeleteValueW(key.handle(), name.c_str()));
}
