// A registry key of the spooler's state with typed value access.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace korla::spooler {

// HKLM\<kPrintKey> holds printers, drivers, monitors and print processors.
inline constexpr std::u16string_view kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";

class RegistryKey {
 public:
  // Opens root\path for reading, or for writing (creating it when missing);
  // error() tells how it went.
  RegistryKey(HKEY root, std::u16string_view path, bool write = false);
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  LONG error() const { return error_; }
  bool ok() const { return error_ == ERROR_SUCCESS; }
  HKEY handle() const { return key_; }

  std::u16string String(std::u16string_view name) const;
  std::vector<std::u16string> MultiString(std::u16string_view name) const;
  std::optional<DWORD> Dword(std::u16string_view name) const;
  std::optional<ULONGLONG> Qword(std::u16string_view name) const;
  std::optional<std::vector<BYTE>> Binary(std::u16string_view name) const;
  // Reads any value: its type and bytes.
  LONG Raw(std::u16string_view name, DWORD* type, std::vector<BYTE>* data) const;

  // The setters answer their own result; writeError() keeps the first
  // failure of all writes through this key, for a run of writes.
  LONG writeError() const { return writeError_; }
  LONG SetString(std::u16string_view name, std::u16string_view value);
  LONG SetMultiString(std::u16string_view name, const std::vector<std::u16string>& values);
  LONG SetDword(std::u16string_view name, DWORD value);
  LONG SetQword(std::u16string_view name, ULONGLONG value);
  LONG SetRaw(std::u16string_view name, DWORD type, const void* data, DWORD size);

  std::vector<std::u16string> Subkeys() const;
  std::vector<std::u16string> ValueNames() const;

 private:
  HKEY key_ = nullptr;
  LONG error_;
  LONG writeError_ = ERROR_SUCCESS;
};

// A path below the print key, e.g. PrintPath(u"Printers\\", name).
std::u16string PrintPath(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {});

}  // namespace korla::spooler
