#include "platform/spooler/registry_key.h"

namespace korla::spooler {

namespace {

std::u16string Z(std::u16string_view s) { return std::u16string(s); }

}  // namespace

RegistryKey::RegistryKey(HKEY root, std::u16string_view path, bool write) {
  const std::u16string p = Z(path);
  error_ = write ? RegCreateKeyExW(root, p.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                 : RegOpenKeyExW(root, p.c_str(), 0, KEY_READ, &key_);
  if (error_ != ERROR_SUCCESS) key_ = nullptr;
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

LONG RegistryKey::Raw(std::u16string_view name, DWORD* type, std::vector<BYTE>* data) const {
  if (!key_) return error_;
  const std::u16string n = Z(name);
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key_, n.c_str(), nullptr, type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  data->resize(size);
  rc = RegQueryValueExW(key_, n.c_str(), nullptr, type, data->data(), &size);
  data->resize(size);
  return rc;
}

std::u16string RegistryKey::String(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Raw(name, &type, &data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  std::u16string s(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
  while (!s.empty() && s.back() == u'\0') s.pop_back();
  return s;
}

std::vector<std::u16string> RegistryKey::MultiString(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  std::vector<std::u16string> out;
  if (Raw(name, &type, &data) != ERROR_SUCCESS || type != REG_MULTI_SZ) return out;
  std::u16string all(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = std::min(all.find(u'\0', at), all.size());
    if (end == at) break;
    out.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::optional<DWORD> RegistryKey::Dword(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Raw(name, &type, &data) != ERROR_SUCCESS || type != REG_DWORD || data.size() != 4) return std::nullopt;
  DWORD v;
  std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&v));
  return v;
}

std::optional<ULONGLONG> RegistryKey::Qword(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Raw(name, &type, &data) != ERROR_SUCCESS || type != REG_QWORD || data.size() != 8) return std::nullopt;
  ULONGLONG v;
  std::copy(data.begin(), data.end(), reinterpret_cast<BYTE*>(&v));
  return v;
}

std::optional<std::vector<BYTE>> RegistryKey::Binary(std::u16string_view name) const {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (Raw(name, &type, &data) != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
  return data;
}

LONG RegistryKey::SetRaw(std::u16string_view name, DWORD type, const void* data, DWORD size) {
  const std::u16string n = Z(name);
  const LONG rc = key_ ? RegSetValueExW(key_, n.c_str(), 0, type, static_cast<const BYTE*>(data), size) : error_;
  if (writeError_ == ERROR_SUCCESS) writeError_ = rc;
  return rc;
}

LONG RegistryKey::SetString(std::u16string_view name, std::u16string_view value) {
  const std::u16string v = Z(value);
  return SetRaw(name, REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * 2));
}

LONG RegistryKey::SetMultiString(std::u16string_view name, const std::vector<std::u16string>& values) {
  std::u16string all;
  for (const auto& v : values) all.append(v).push_back(u'\0');
  all.push_back(u'\0');
  return SetRaw(name, REG_MULTI_SZ, all.data(), static_cast<DWORD>(all.size() * 2));
}

LONG RegistryKey::SetDword(std::u16string_view name, DWORD value) { return SetRaw(name, REG_DWORD, &value, 4); }

LONG RegistryKey::SetQword(std::u16string_view name, ULONGLONG value) { return SetRaw(name, REG_QWORD, &value, 8); }

std::vector<std::u16string> RegistryKey::Subkeys() const {
  std::vector<std::u16string> out;
  if (!key_) return out;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.emplace_back(name, length);
  }
  return out;
}

std::vector<std::u16string> RegistryKey::ValueNames() const {
  std::vector<std::u16string> out;
  if (!key_) return out;
  for (DWORD i = 0;; ++i) {
    WCHAR name[16384];
    DWORD length = 16384;
    if (RegEnumValueW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.emplace_back(name, length);
  }
  return out;
}

std::u16string PrintPath(std::u16string_view a, std::u16string_view b, std::u16string_view c) {
  std::u16string p(kPrintKey);
  p.append(u"\\").append(a).append(b).append(c);
  return p;
}

}  // namespace korla::spooler
