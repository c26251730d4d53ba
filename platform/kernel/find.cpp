// FindFirstFileW/FindNextFileW over a folder of the machine.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/kernel/drive_files.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace fs = std::filesystem;
using namespace korla::kernel;
using namespace korla::kernel::files;

namespace korla::kernel {
namespace {

// Pattern tokens. Windows reads a pattern with the old DOS rules: `?` matches
// one character but nothing at a dot or the end of the name; `.` before a
// wildcard or at the end also matches the end of the name ("name.*" finds
// "name", "*." finds names without extension); `*` before a dot stops at the
// name's last dot ("*.txt" matches "a.b.txt").
enum Token : char32_t { kStar = 0x110000, kDosStar, kDosQuestion, kDosDot };

// Turns a pattern into a string of tokens and upper-cased literals for Matcher. The Token values
// start at 0x110000, above every Unicode code point, so they cannot collide with a literal. For
// example, "*.txt" becomes kDosStar, '.', 'T', 'X', 'T': here the dot stays literal because a
// letter follows it. "name.*" ends in kDosDot and then kStar.
std::u32string Tokens(std::u16string_view pattern) {
  std::u32string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'*') out += next == u'.' ? kDosStar : kStar;
    else if (c == u'?') out += kDosQuestion;
    else if (c == u'.' && (next == 0 || next == u'*' || next == u'?')) out += kDosDot;
    else out += text::ToUpper(c);
  }
  return out;
}

// Matches recursively over (token index, name position) and records every pair that has failed. A
// pair is then tried at most once, which keeps patterns like "*a*b*" from growing exponentially.
// The name is upper-cased to meet the upper-cased literals.
class Matcher {
 public:
  Matcher(std::u32string tokens, std::u16string_view name)
      : tokens_(std::move(tokens)), name_(text::ToUpper(name)), failed_((tokens_.size() + 1) * (name_.size() + 1), false) {}

  bool Match(std::size_t t, std::size_t n) {
    // The table is indexed as t * (name length + 1) + n, which covers positions 0 through the end
    // for every token index.
    char& failed = failed_[t * (name_.size() + 1) + n];
    if (failed) return false;
    const bool ok = Step(t, n);
    if (!ok) failed = true;
    return ok;
  }

 private:
  bool Step(std::size_t t, std::size_t n) {
    // Once all tokens are used, the match holds only if the whole name is used too.
    if (t == tokens_.size()) return n == name_.size();
    const char32_t token = tokens_[t];
    const bool atEnd = n == name_.size();
    switch (token) {
      case kStar:
        // A plain star tries every length from empty to the rest of the name.
        for (std::size_t k = n; k <= name_.size(); ++k)
          if (Match(t + 1, k)) return true;
        return false;
      case kDosStar: {
        const std::size_t lastDot = name_.rfind(u'.');
        // For "a.b.txt" the last dot is at 3, so the star may take positions 0 through 3, and the
        // '.' after it must then match at 3. If the last dot lies before n, the star may run to
        // the end.
        const std::size_t limit = lastDot != std::u16string::npos && lastDot >= n ? lastDot : name_.size();
        for (std::size_t k = n; k <= limit; ++k)
          if (Match(t + 1, k)) return true;
        return false;
      }
      case kDosQuestion: {
        // A question mark takes one character that is not a dot. At a dot or at the end, it and
        // every question mark right after it match nothing, so "a?.txt" matches "a.txt".
        if (!atEnd && name_[n] != u'.') return Match(t + 1, n + 1);
        std::size_t skip = t;
        while (skip < tokens_.size() && tokens_[skip] == kDosQuestion) ++skip;
        return Match(skip, n);
      }
      case kDosDot:
        // At the end of the name a DOS dot matches nothing. Elsewhere it needs a real dot.
        if (atEnd) return Match(t + 1, n);
        return name_[n] == u'.' && Match(t + 1, n + 1);
      default:
        return !atEnd && name_[n] == token && Match(t + 1, n + 1);
    }
  }

  std::u32string tokens_;
  std::u16string name_;
  // Stored as char rather than in std::vector<bool>, so Match can hold a plain char& to the entry.
  std::vector<char> failed_;  // (token, position) pairs known not to match
};

// Holds every result computed by FindFirstFileW and hands them out in order. Changes to the folder
// after the search began are not seen.
class FindSearch : public KernelObject {
 public:
  explicit FindSearch(std::vector<WIN32_FIND_DATAW> results) : results_(std::move(results)) {}
  bool Next(WIN32_FIND_DATAW* data) {
    if (next_ >= results_.size()) return false;
    *data = results_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAW> results_;
  std::size_t next_ = 0;
};

// The size is filled in only for regular files, so folders report 0. The name is cut to MAX_PATH -
// 1 characters, and the zero-initialised struct keeps it terminated.
WIN32_FIND_DATAW FindData(std::u16string_view name, const struct stat& st) {
  WIN32_FIND_DATAW data{};
  data.dwFileAttributes = AttributesOf(st);
  data.ftCreationTime = CreationTime(st);
  data.ftLastAccessTime = ToFileTime(st.st_atim);
  data.ftLastWriteTime = ToFileTime(st.st_mtim);
  if (S_ISREG(st.st_mode)) {
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(st.st_size);
  }
  const std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
  std::copy_n(name.data(), n, data.cFileName);
  return data;
}

}  // namespace

// Builds a fresh Matcher for each call, so no failure table is shared between names.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) { return Matcher(Tokens(pattern), name).Match(0, 0); }

}  // namespace korla::kernel

WINAPI_EXPORT HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view full = korla::text::View(pattern);
  // The folder part keeps its trailing separator. A pattern with no separator searches ".".
  const std::size_t cut = full.find_last_of(u"\\/");
  const std::u16string_view name = cut == std::u16string_view::npos ? full : full.substr(cut + 1);
  std::u16string folder(cut == std::u16string_view::npos ? std::u16string_view(u".") : full.substr(0, cut + 1));
  // A pattern that ends in a separator has no name to match.
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Only a drive letter precedes the name here, so the folder is that drive's current folder
  // rather than ".".
  if (cut == std::u16string_view::npos && full.size() >= 2 && full[1] == u':') {  // "C:*.txt"
    folder = full.substr(0, 2);
  }
  auto host = Map(folder.c_str());
  if (!host) return INVALID_HANDLE_VALUE;
  struct stat st;
  // A path that exists but is not a folder counts as a missing path too.
  if (korla::machine::StatInDrives(*host, &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  const std::u32string tokens = Tokens(name);
  auto matches = [&](std::u16string_view entry) { return Matcher(tokens, entry).Match(0, 0); };
  std::vector<WIN32_FIND_DATAW> results;
  // A folder other than a drive's root lists "." and ".." first, as NTFS does.
  if (korla::machine::WindowsPathOf(*host).value_or(u"").size() > 3) {
    struct stat parent;
    if (matches(u".")) results.push_back(FindData(u".", st));
    // ".." is listed only if the host parent can be examined.
    if (matches(u"..") && korla::machine::StatInDrives(host->parent_path(), &parent) == 0) results.push_back(FindData(u"..", parent));
  }
  std::vector<WIN32_FIND_DATAW> entries;
  for (const auto& found : korla::machine::ListInDrives(*host).value_or(std::vector<korla::machine::DriveEntry>())) {
    const std::u16string entry = korla::text::Utf8ToUtf16(found.name);
    // A name of MAX_PATH characters or more would not fit in cFileName with its zero, so it is
    // skipped.
    if (entry.size() >= MAX_PATH || !matches(entry)) continue;
    entries.push_back(FindData(entry, found.st));
    // A link is listed as itself, never with what it leads to.
    if (S_ISLNK(found.st.st_mode)) entries.back().dwFileAttributes = LinkAttributes(*host / found.name);
  }
  // Only the folder's own entries are sorted, so "." and ".." stay first.
  std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return korla::text::CompareNoCase(a.cFileName, b.cFileName) < 0;
  });
  results.insert(results.end(), entries.begin(), entries.end());
  if (results.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindSearch>(std::move(results));
  // The first result goes out with the handle, so the first FindNextFileW returns the second.
  search->Next(data);
  SetLastError(ERROR_SUCCESS);
  return InsertHandle(std::move(search));
}

WINAPI_EXPORT BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto search = Lookup<FindSearch>(find);
  if (!search) return FALSE;
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  // After the last result every call fails with ERROR_NO_MORE_FILES.
  return search->Next(data) ? TRUE : Fail(ERROR_NO_MORE_FILES);
}

WINAPI_EXPORT BOOL WINAPI FindClose(HANDLE find) {
  // Only search handles are closed here. Any other handle is refused.
  if (!Lookup<FindSearch>(find)) return FALSE;
  return CloseHandle(find);
}
