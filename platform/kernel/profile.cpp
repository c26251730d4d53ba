/*
 * Implements the Windows profile (INI) calls on files of the mapped drives. Locate turns a file
 * name into its full Windows path and host path; a bare name lies in the Windows directory and an
 * empty one means win.ini. Every read or change takes a lock file named by the case-folded path,
 * then loads the whole file, UTF-16LE after a byte-order mark or ANSI otherwise, into a Document.
 * Reads copy names, values or section lines into the caller's buffer with Windows truncation
 * rules. Changes edit the Document and write it back through a temporary file renamed over the
 * original. The ANSI entry points widen their arguments and convert answers back.
 */
#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/descriptor_io.h"
#include "platform/kernel/drive_files.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/locked_file.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile_document.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
namespace text = korla::text;
using korla::profile::Document;
using Wide = korla::text::AnsiArgument;

namespace {

// ENOENT and ENOTDIR become ERROR_PATH_NOT_FOUND, permission and read-only errors become
// ERROR_ACCESS_DENIED, and any other errno, EFBIG included, becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    default:
      return ERROR_GEN_FAILURE;
  }
}

struct IniFile {
  fs::path host;
  std::u16string windowsPath;
};

// A bare name lies in the Windows directory; other paths are taken as given.
std::optional<IniFile> Locate(LPCWSTR fileName) {
  std::u16string name(text::View(fileName));
  if (name.empty()) name = u"win.ini";
  // A name with no backslash, slash or colon, such as "app.ini", becomes the Windows directory
  // followed by "\app.ini".
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name = std::u16string(korla::machine::kWindowsDir) + u"\\" + name;
  DWORD error = ERROR_SUCCESS;
  auto full = korla::machine::FullWindowsPath(name, &error);
  // The host path is sought only once the full Windows path is known; if either step fails, the
  // error it reported becomes the last error.
  auto host = full ? korla::machine::MapPath(*full, &error) : std::nullopt;
  if (!host) {
    SetLastError(error);
    return std::nullopt;
  }
  return IniFile{*host, *full};
}

// The lock file of an INI file, in the runtime folder, so that every process
// and thread working on the same file takes turns.
fs::path LockFileOf(const std::u16string& windowsPath) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the path without case
  // Upper-casing first gives "c:\a.ini" and "C:\A.INI" the same lock; the name is the 64-bit hash
  // as 16 hex digits followed by ".lock".
  for (char c : text::Utf16ToUtf8(text::ToUpper(windowsPath))) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
  return korla::machine::RuntimeDir() / "profile-locks" / name;
}

// exists is false when the file is missing; utf16 records the file's encoding so Store writes it
// back in the same form.
struct Contents {
  bool exists = false;
  bool utf16 = false;
  Document doc;
};

// The largest settings file read; a larger one fails to read (EFBIG).
constexpr std::size_t kMaxProfileBytes = 16 << 20;

// A missing file counts as a successful read of nothing: it returns true with exists false. Any
// other failure returns false with exists true and errno left for the caller.
bool ReadBytes(const fs::path& host, std::string* bytes, bool* exists) {
  auto read = korla::machine::ReadFileInDrives(host, kMaxProfileBytes);
  *exists = read || errno != ENOENT;
  if (!read) return errno == ENOENT;
  *bytes = std::move(*read);
  return true;
}

bool Load(const fs::path& host, Contents* out) {
  std::string bytes;
  if (!ReadBytes(host, &bytes, &out->exists)) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // FF FE at the start means UTF-16LE. Units are built from the following byte pairs and an odd
  // final byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
  out->utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  std::u16string content;
  if (out->utf16) {
    content.resize((bytes.size() - 2) / 2);
    for (std::size_t i = 0; i < content.size(); ++i)
      content[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) | (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  } else {
    content = text::FromAnsi(bytes);
  }
  out->doc = Document::Parse(content);
  return true;
}

// Creates a new file of a name no other has, beside the file; -1 on failure.
int CreateTempBeside(const fs::path& host, fs::path* temp) {
  // The process id and a counter shared by all threads make names differ between callers. O_EXCL
  // only fails with EEXIST on a clash, which is retried up to 100 times; any other error returns
  // -1 at once with errno set.
  static std::atomic<unsigned> counter{0};
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%u", static_cast<int>(::getpid()), counter.fetch_add(1));
    *temp = host.parent_path() / ("." + host.filename().string() + suffix);
    const int fd = korla::machine::OpenInDrives(*temp, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes a temporary file beside the INI file and renames it over the file,
// so that a reader sees the old or the new file, never a part of one.
bool Store(const fs::path& host, const Contents& contents) {
  struct stat st {};
  mode_t mode = 0644;
  // An existing file whose owner cannot write it is refused. Otherwise its permission bits carry
  // over to the replacement, and a new file gets 0644.
  if (korla::machine::StatInDrives(host, &st) == 0) {
    if (!(st.st_mode & S_IWUSR)) {  // read-only
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    mode = st.st_mode & 07777;
  }
  const std::u16string content = contents.doc.Serialize();
  std::string bytes;
  // A file that did not exist has utf16 false and is written as ANSI.
  if (contents.utf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : content) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else {
    bytes = text::ToAnsi(content);
  }
  fs::path temp;
  const int fd = CreateTempBeside(host, &temp);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  // The write's errno is saved before fchmod and close can overwrite it.
  const int writeError = korla::kernel::WriteAll(fd, bytes) ? 0 : errno;
  ::fchmod(fd, mode);
  ::close(fd);
  if (writeError || korla::machine::RenameInDrives(temp, host) != 0) {
    SetLastError(ErrorFromErrno(writeError ? writeError : errno));
    // On any failure the temporary file is removed and the original is left as it was.
    korla::machine::UnlinkInDrives(temp);
    return false;
  }
  return true;
}

// The file's lines, or an empty document when the file is missing or unreadable.
Document Read(LPCWSTR fileName) {
  // If the path cannot be mapped, the document is empty and the last error is the one Locate set.
  const auto file = Locate(fileName);
  if (!file) return {};
  korla::kernel::LockedFile lock(LockFileOf(file->windowsPath), korla::kernel::LockedFile::Access::kRead);
  Contents contents;
  // Both a failed read and a missing file report ERROR_FILE_NOT_FOUND, and the document stays
  // empty.
  if (!Load(file->host, &contents) || !contents.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  return contents.doc;
}

// Applies `change` under the file's exclusive lock. Deletions leave a
// missing file missing.
BOOL Modify(LPCWSTR fileName, bool creates, const std::function<void(Document&)>& change) {
  const auto file = Locate(fileName);
  if (!file) return FALSE;
  korla::kernel::LockedFile lock(LockFileOf(file->windowsPath), korla::kernel::LockedFile::Access::kChange);
  if (!lock.ok()) {
    SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  Contents contents;
  if (!Load(file->host, &contents)) return FALSE;
  // A missing file with creates false is no failure: it returns TRUE and no file is written.
  if (!contents.exists && !creates) return TRUE;
  change(contents.doc);
  return Store(file->host, contents) ? TRUE : FALSE;
}

// Only spaces and tabs are removed, and only at the end.
std::u16string TrimRight(std::u16string s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
  return s;
}

// What a read hands out: one string, or a list that goes out double-zero terminated.
struct Answer {
  bool list = false;
  std::vector<std::u16string> items;
};

Answer Ask(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
  const Document doc = Read(fileName);
  // A null section asks for every section name and a null key for every key of the section; both
  // answers are lists.
  if (!section) return {true, doc.SectionNames()};
  if (!key) return {true, doc.KeyNames(text::View(section))};
  if (auto value = doc.Value(text::View(section), text::View(key))) return {false, {*value}};
  SetLastError(ERROR_FILE_NOT_FOUND);
  // A key that was not found yields the default with trailing blanks trimmed, reported as
  // ERROR_FILE_NOT_FOUND.
  return {false, {TrimRight(std::u16string(text::View(defaultValue)))}};
}

// A string cut to the buffer: the count copied, size - 1 when cut.
template <class C>
DWORD CopyString(const std::basic_string<C>& s, C* buffer, DWORD size) {
  // "settings" into a buffer of 5 gives "sett" and a zero, returning 4. The buffer needs a size of
  // at least 1.
  const std::size_t n = s.size() < size ? s.size() : size - 1;
  s.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Strings each ended by a zero, then one more zero. When they do not fit, the
// last one that does is cut, two zeros end the buffer and the result is size - 2.
template <class C>
DWORD CopyList(const std::vector<std::basic_string<C>>& items, C* buffer, DWORD size) {
  std::size_t pos = 0;
  for (const auto& item : items) {
    // Each item needs its length plus its zero, and room must stay for the final zero. Items "ab"
    // and "cd" in a buffer of 10 give "ab\0cd\0\0" and return 6. In a buffer of 6 the second item
    // fails this test, "c" is copied, buffer[4] and buffer[5] are zero, and the result is 4.
    if (pos + item.size() + 1 >= size) {
      // A buffer of one element has no room for two zeros, so it gets a single zero and the result
      // is 0.
      if (size < 2) {
        buffer[0] = 0;
        return 0;
      }
      item.copy(buffer + pos, pos + 2 <= size ? size - 2 - pos : 0);
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    item.copy(buffer + pos, item.size());
    pos += item.size();
    buffer[pos++] = 0;
  }
  buffer[pos] = 0;
  // An empty list still ends with two zeros when there is room for them.
  if (pos == 0 && size > 1) buffer[1] = 0;
  return static_cast<DWORD>(pos);
}

template <class C>
DWORD CopyAnswer(const Answer& answer, const std::vector<std::basic_string<C>>& items, C* buffer, DWORD size) {
  // A null or empty buffer gets nothing and the result is 0. A single-string answer always has its
  // one item, so items[0] exists.
  if (!buffer || size == 0) return 0;
  return answer.list ? CopyList(items, buffer, size) : CopyString(items[0], buffer, size);
}

// Decimal with an optional sign, or hexadecimal after "0x"; parsing stops at
// the first other character.
UINT ParseInt(std::u16string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) {
    negative = s[0] == u'-';
    s.remove_prefix(1);
  }
  UINT base = 10;
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  UINT value = 0;
  for (char16_t c : s) {
    UINT digit = 0;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                    DWORD size, LPCWSTR fileName) {
  const Answer answer = Ask(section, key, defaultValue, fileName);
  return CopyAnswer(answer, answer.items, buffer, size);
}

WINAPI_EXPORT UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  // A null section or key, a missing key or an empty value all return the default, cast to UINT.
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const auto value = Read(fileName).Value(text::View(section), text::View(key));
  if (!value || value->empty()) return static_cast<UINT>(defaultValue);
  return ParseInt(*value);
}

WINAPI_EXPORT DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  // SectionLines gives the section's lines, which are copied as a double-zero-terminated list.
  if (!section || !buffer || size == 0) return 0;
  return CopyList(Read(fileName).SectionLines(text::View(section)), buffer, size);
}

WINAPI_EXPORT BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!section) {
    // All three NULL asks to flush a cache there is none of; Windows answers FALSE.
    SetLastError(key || value ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
    return FALSE;
  }
  const std::u16string_view sectionName = text::View(section);
  // A null key deletes the whole section and a null value deletes the key; neither creates a
  // missing file.
  if (!key) return Modify(fileName, false, [&](Document& doc) { doc.DeleteSection(sectionName); });
  if (!value) return Modify(fileName, false, [&](Document& doc) { doc.DeleteKey(sectionName, text::View(key)); });
  return Modify(fileName, true, [&](Document& doc) { doc.Set(sectionName, text::View(key), text::View(value)); });
}

WINAPI_EXPORT BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Null lines deletes the section, as the string call does when given a null key and value.
  if (!lines) return WritePrivateProfileStringW(section, nullptr, nullptr, fileName);
  std::vector<std::u16string> entries;
  // The lines form a double-zero-terminated list: "a=1\0b=2\0\0" gives two entries, and reading
  // stops at the empty string.
  for (const char16_t* p = lines; *p; p += text::Length(p) + 1) entries.emplace_back(p);
  return Modify(fileName, true, [&](Document& doc) { doc.ReplaceSection(text::View(section), entries); });
}

WINAPI_EXPORT DWORD WINAPI GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size) {
  // A bare name, so Locate places win.ini in the Windows directory.
  return GetPrivateProfileStringW(section, key, defaultValue, buffer, size, u"win.ini");
}

WINAPI_EXPORT UINT WINAPI GetProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue) {
  return GetPrivateProfileIntW(section, key, defaultValue, u"win.ini");
}

WINAPI_EXPORT BOOL WINAPI WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  return WritePrivateProfileStringW(section, key, value, u"win.ini");
}

WINAPI_EXPORT DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                    DWORD size, LPCSTR fileName) {
  // The answer is found in wide form and converted to ANSI before copying, so truncation counts
  // ANSI bytes.
  const Answer answer = Ask(Wide(section).get(), Wide(key).get(), Wide(defaultValue).get(), Wide(fileName).get());
  std::vector<std::string> items;
  for (const auto& item : answer.items) items.push_back(text::ToAnsi(item));
  return CopyAnswer(answer, items, buffer, size);
}

WINAPI_EXPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  // Only the strings are widened; the number is parsed by the wide call.
  return GetPrivateProfileIntW(Wide(section).get(), Wide(key).get(), defaultValue, Wide(fileName).get());
}

WINAPI_EXPORT BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // A null argument is passed on to the wide call, so the delete forms work here as well.
  return WritePrivateProfileStringW(Wide(section).get(), Wide(key).get(), Wide(value).get(), Wide(fileName).get());
}
