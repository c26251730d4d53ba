// Small helpers over the registry API for the devices area: whole values and
// key lists below HKEY_LOCAL_MACHINE, by HKLM-relative key name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::devices::reg {

bool KeyExists(std::u16string_view key);
bool CreateKey(std::u16string_view key);
bool DeleteTree(std::u16string_view key);
bool DeleteValue(std::u16string_view key, std::u16string_view name);
std::vector<std::u16string> SubKeys(std::u16string_view key);

std::optional<std::u16string> ReadString(std::u16string_view key, std::u16string_view name);
std::optional<std::vector<std::u16string>> ReadMultiString(std::u16string_view key, std::u16string_view name);
std::optional<DWORD> ReadDword(std::u16string_view key, std::u16string_view name);
std::optional<ULONGLONG> ReadQword(std::u16string_view key, std::u16string_view name);
// The raw value and its type; nullopt with the registry's error in *error.
std::optional<std::vector<BYTE>> ReadRaw(std::u16string_view key, std::u16string_view name, DWORD* type, LONG* error = nullptr);

bool WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value);
bool WriteMultiString(std::u16string_view key, std::u16string_view name, const std::vector<std::u16string>& value);
bool WriteDword(std::u16string_view key, std::u16string_view name, DWORD value);
bool WriteQword(std::u16string_view key, std::u16string_view name, ULONGLONG value);
LONG WriteRaw(std::u16string_view key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);

// REG_MULTI_SZ bytes of a list, and back.
std::vector<BYTE> MultiStringBytes(const std::vector<std::u16string>& list);
std::vector<std::u16string> ParseMultiString(const std::vector<BYTE>& bytes);

}  // namespace korla::devices::reg
