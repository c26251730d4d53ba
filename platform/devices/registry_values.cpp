#include "platform/devices/registry_values.h"

#include <cstring>

#include "platform/registry/registry.h"

namespace korla::devices::reg {
namespace {

std::u16string Str(std::u16string_view s) { return std::u16string(s); }

class Key {
 public:
  Key(std::u16string_view name, bool create) {
    const std::u16string n = Str(name);
    error_ = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, n.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                    : RegOpenKeyExW(HKEY_LOCAL_MACHINE, n.c_str(), 0, KEY_READ, &key_);
    if (error_ != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }
  LONG error() const { return error_; }

 private:
  HKEY key_ = nullptr;
  LONG error_ = ERROR_SUCCESS;
};

}  // namespace

bool KeyExists(std::u16string_view key) { return Key(key, false).get() != nullptr; }

bool CreateKey(std::u16string_view key) { return Key(key, true).get() != nullptr; }

bool DeleteTree(std::u16string_view key) {
  const std::u16string n = Str(key);
  const LONG error = RegDeleteTreeW(HKEY_LOCAL_MACHINE, n.c_str());
  if (error == ERROR_FILE_NOT_FOUND) return true;
  if (error != ERROR_SUCCESS) return false;
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, n.c_str()) == ERROR_SUCCESS || !KeyExists(key);
}

bool DeleteValue(std::u16string_view key, std::u16string_view name) {
  Key k(key, true);
  const std::u16string n = Str(name);
  return k.get() && RegDeleteValueW(k.get(), n.c_str()) == ERROR_SUCCESS;
}

std::vector<std::u16string> SubKeys(std::u16string_view key) {
  std::vector<std::u16string> names;
  Key k(key, false);
  if (!k.get()) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD size = 256;
    if (RegEnumKeyExW(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

std::optional<std::vector<BYTE>> ReadRaw(std::u16string_view key, std::u16string_view name, DWORD* type, LONG* error) {
  Key k(key, false);
  LONG result = k.error();
  if (k.get()) {
    const std::u16string n = Str(name);
    DWORD size = 0;
    result = RegQueryValueExW(k.get(), n.c_str(), nullptr, type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
      std::vector<BYTE> data(size);
      result = RegQueryValueExW(k.get(), n.c_str(), nullptr, type, data.data(), &size);
      data.resize(size);
      if (result == ERROR_SUCCESS) return data;
    }
  }
  if (error) *error = result;
  return std::nullopt;
}

std::optional<std::u16string> ReadString(std::u16string_view key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  std::u16string s(data->size() / 2, u'\0');
  std::memcpy(s.data(), data->data(), s.size() * 2);
  while (!s.empty() && s.back() == u'\0') s.pop_back();
  return s;
}

std::vector<std::u16string> ParseMultiString(const std::vector<BYTE>& bytes) {
  std::u16string all(bytes.size() / 2, u'\0');
  std::memcpy(all.data(), bytes.data(), all.size() * 2);
  std::vector<std::u16string> list;
  std::size_t pos = 0;
  while (pos < all.size()) {
    const std::size_t end = std::min(all.find(u'\0', pos), all.size());
    if (end == pos) break;
    list.push_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return list;
}

std::vector<BYTE> MultiStringBytes(const std::vector<std::u16string>& list) {
  std::u16string all;
  for (const auto& s : list) all += s + u'\0';
  all += u'\0';
  std::vector<BYTE> bytes(all.size() * 2);
  std::memcpy(bytes.data(), all.data(), bytes.size());
  return bytes;
}

std::optional<std::vector<std::u16string>> ReadMultiString(std::u16string_view key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || type != REG_MULTI_SZ) return std::nullopt;
  return ParseMultiString(*data);
}

std::optional<DWORD> ReadDword(std::u16string_view key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || data->size() < 4) return std::nullopt;
  DWORD value;
  std::memcpy(&value, data->data(), 4);
  return value;
}

std::optional<ULONGLONG> ReadQword(std::u16string_view key, std::u16string_view name) {
  DWORD type = 0;
  auto data = ReadRaw(key, name, &type);
  if (!data || data->size() < 8) return std::nullopt;
  ULONGLONG value;
  std::memcpy(&value, data->data(), 8);
  return value;
}

LONG WriteRaw(std::u16string_view key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  Key k(key, true);
  if (!k.get()) return k.error();
  const std::u16string n = Str(name);
  return RegSetValueExW(k.get(), n.c_str(), 0, type, data, size);
}

bool WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  const std::u16string s = Str(value);
  return WriteRaw(key, name, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()), static_cast<DWORD>((s.size() + 1) * 2)) ==
         ERROR_SUCCESS;
}

bool WriteMultiString(std::u16string_view key, std::u16string_view name, const std::vector<std::u16string>& value) {
  const auto bytes = MultiStringBytes(value);
  return WriteRaw(key, name, REG_MULTI_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool WriteDword(std::u16string_view key, std::u16string_view name, DWORD value) {
  return WriteRaw(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
}

bool WriteQword(std::u16string_view key, std::u16string_view name, ULONGLONG value) {
  return WriteRaw(key, name, REG_QWORD, reinterpret_cast<const BYTE*>(&value), 8) == ERROR_SUCCESS;
}

}  // namespace korla::devices::reg
