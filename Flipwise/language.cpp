/*
 * Chooses the guide's language index and resource DLL. SelectLanguageDll opens the product key and
 * passes it to GetLanguageIndex. That function starts from the system default LANGID's language
 * and replaces it with the one named by the key's first value called Language, if its data is a
 * terminated REG_SZ matching a registry name exactly. The index is then mapped to a DLL name
 * through kLanguages. That DLL is loaded once from the program's folder to prove it loads, falling
 * back to English. kLangIds maps LANGIDs to indexes.
 */
#include "Flipwise/language.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace flipwise {
namespace {

// `index` is not the entry's position in the table (8 is skipped), so lookups match on the field.
struct Language {
  int index;
  const char16_t* registryName;
  const char16_t* dll;
};

// In the order the registry names are compared.
constexpr Language kLanguages[] = {
    {0, u"English", u"KVT30enus.dll"},
    {1, u"Simplified_Chinese", u"KVT30zhcn.dll"},
    {2, u"Russian", u"KVT30ru.dll"},
    {3, u"Japanese", u"KVT30ja.dll"},
    {4, u"Arabic", u"KVT30ar.dll"},
    {5, u"French", u"KVT30fr.dll"},
    {6, u"Italian", u"KVT30it.dll"},
    {7, u"Spanish", u"KVT30esmx.dll"},
    {9, u"Norwegian", u"KVT30no.dll"},
    {10, u"Swedish", u"KVT30sv.dll"},
    {11, u"Hebrew", u"KVT30he.dll"},
    {12, u"Traditional_Chinese", u"KVT30zhtw.dll"},
    {13, u"German", u"KVT30de.dll"},
    {14, u"Turkish", u"KVT30tr.dll"},
};

// The ids share one index; a LANGID is looked up by scanning every list in order.
struct LangIds {
  std::initializer_list<LANGID> ids;
  int index;
};

// In the order they are tested; any other LANGID gives English.
const LangIds kLangIds[] = {
    {{0x0C04, 0x1404, 0x1004, 0x0804}, 1},
    {{0x0404}, 12},
    {{0x0419}, 2},
    {{0x0411}, 3},
    {{0x1401, 0x3C01, 0x0C01, 0x0801, 0x2C01, 0x3401, 0x3001, 0x1001, 0x1801, 0x2001, 0x4001, 0x0401, 0x2801, 0x1C01,
      0x3801, 0x2401},
     4},
    {{0x080C, 0x0C0C, 0x040C, 0x140C, 0x180C, 0x100C}, 5},
    {{0x0410, 0x0810}, 6},
    {{0x2C0A, 0x400A, 0x340A, 0x240A, 0x140A, 0x1C0A, 0x300A, 0x440A, 0x100A, 0x480A, 0x080A, 0x4C0A, 0x180A, 0x3C0A,
      0x280A, 0x500A, 0x0C0A, 0x380A, 0x200A},
     7},
    {{0x0414, 0x0814}, 9},
    {{0x081D, 0x041D}, 10},
    {{0x040D}, 11},
    {{0x0C07, 0x0407, 0x1407, 0x1007, 0x0807}, 13},
    {{0x041F}, 14},
};

constexpr char16_t kKeyPrefix[] = u"SOFTWARE\\";
// This is the whole path's limit, prefix included. The 9-character prefix leaves 54 characters of
// driver name.
constexpr std::size_t kKeyPathLength = 63;
constexpr DWORD kValueNameSize = 256;   // 255 characters and the terminator
constexpr DWORD kValueDataSize = 16383;  // bytes

}  // namespace

std::u16string ProductKeyPath(std::u16string_view driverName) {
  std::u16string path = kKeyPrefix;
  // The driver name gets at most 63 - 9 = 54 characters. A shorter name is kept whole; an empty
  // one leaves just the prefix.
  path.append(driverName.substr(0, kKeyPathLength - path.size()));
  return path;
}

int IndexOfLanguageData(DWORD type, const BYTE* data, DWORD size) {
  if (type != REG_SZ) return -1;
  // An odd trailing byte is dropped. For example, the 3 bytes {'H', 0, 'e'} become one WCHAR 'H'
  // with no terminator, which names nothing.
  std::vector<WCHAR> text(size / sizeof(WCHAR));
  // The bytes are copied into WCHAR storage instead of read in place. With fewer than 2 bytes
  // nothing is copied.
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
  // A null inside the copied text is required, so lstrcmpW stops within the vector.
  if (std::find(text.begin(), text.end(), u'\0') == text.end()) return -1;
  for (const Language& language : kLanguages)
    if (lstrcmpW(text.data(), language.registryName) == 0) return language.index;
  return -1;
}

int IndexOfLangId(LANGID id) {
  for (const LangIds& entry : kLangIds)
    if (std::find(entry.ids.begin(), entry.ids.end(), id) != entry.ids.end()) return entry.index;
  // An unlisted LANGID, such as 0x0409 or 0x0000, gives English.
  return kEnglish;
}

int GetLanguageIndex(HKEY key) {
  // The system language is the fallback on every path, including when the key has no usable value.
  const int system = IndexOfLangId(GetSystemDefaultLangID());
  if (!key) return system;
  int index = system;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS) {
    // One buffer serves every value; the sizes below are reset for each one.
    std::vector<BYTE> data(kValueDataSize);
    for (DWORD i = 0; i < values; ++i) {
      std::array<WCHAR, kValueNameSize> name{};
      // RegEnumValueW overwrites these in-out sizes, so each iteration starts them fresh.
      DWORD nameLength = kValueNameSize, type = 0, dataSize = kValueDataSize;
      const LSTATUS status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
      // ERROR_MORE_DATA is accepted so an oversized Language value still ends the search and keeps
      // the system language.
      if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) continue;
      // Forces termination of the name before it is compared.
      name.back() = 0;
      if (lstrcmpW(name.data(), u"Language") != 0) continue;
      // Data longer than the buffer was not read: such a value names no language.
      const int named = status == ERROR_SUCCESS ? IndexOfLanguageData(type, data.data(), std::min(dataSize, kValueDataSize)) : -1;
      if (named >= 0) index = named;
      // Only the first value named exactly Language is considered, whatever it holds.
      break;
    }
  }
  // The key is closed here on every path where one was given.
  RegCloseKey(key);
  return index;
}

std::u16string ProgramFolderFile(std::u16string_view fileName, std::size_t size) {
  std::array<WCHAR, MAX_PATH> program{};
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), MAX_PATH);
  // GetModuleFileNameW may fill the whole buffer when the path is truncated, so the length is
  // clamped to at most MAX_PATH - 1.
  std::u16string path(program.data(), std::min<DWORD>(length, MAX_PATH - 1));
  // The trailing backslash is kept. With no backslash at all, the path is erased and only the file
  // name remains.
  path.erase(path.find_last_of(u'\\') == std::u16string::npos ? 0 : path.find_last_of(u'\\') + 1);
  path.append(fileName);
  // Cut to size - 1 characters, leaving room for a terminator in a buffer of `size`.
  if (path.size() >= size) path.resize(size - 1);
  return path;
}

int SelectLanguageDll(LPWSTR dllName, LPCWSTR keyPath) {
  HKEY key = nullptr;
  // A key that cannot be opened becomes null, so only the system language counts.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) key = nullptr;
  int index = GetLanguageIndex(key);
  std::u16string_view dll = kEnglishDll;
  // There is no break: each index appears once, so the only match wins. An index absent from the
  // table keeps the English DLL.
  for (const Language& language : kLanguages)
    if (language.index == index) dll = language.dll;
  // Loading by full path means only a DLL in the program's own folder counts.
  HMODULE test = LoadLibraryW(ProgramFolderFile(dll, kDllNameSize).c_str());
  if (!test) {
    dll = kEnglishDll;
    index = kEnglish;
  }
  // The library is released at once; only whether it loads matters here.
  if (test) FreeLibrary(test);
  // At most kDllNameSize - 1 characters are copied and terminated, so dllName must hold
  // kDllNameSize WCHARs.
  dllName[dll.copy(dllName, kDllNameSize - 1)] = 0;
  return index;
}

}  // namespace flipwise
