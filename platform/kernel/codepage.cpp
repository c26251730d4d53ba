#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

UINT ActualCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return korla::machine::GetFacts().ansiCodePage;
    case CP_OEMCP:
      return korla::machine::GetFacts().oemCodePage;
    case CP_MACCP:
      return 10000;
    default:
      return codePage;
  }
}

std::string IconvName(UINT codePage) {
  if (codePage == CP_UTF8) return "UTF-8";
  if (codePage == 20127) return "ASCII";
  if (codePage == 10000) return "MACINTOSH";
  if (codePage >= 28591 && codePage <= 28605) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

bool IsDoubleByte(UINT codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns the number of input bytes consumed
  // before an invalid or incomplete sequence (all of them on success).
  std::size_t Run(const char* in, std::size_t size, std::string& out) {
    if (!ok()) return 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    std::size_t left = size;
    char chunk[1024];
    while (left > 0) {
      char* dst = chunk;
      std::size_t room = sizeof chunk;
      const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    char* dst = chunk;
    std::size_t room = sizeof chunk;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    return size - left;
  }

 private:
  iconv_t cd_;
};

void AppendUnit(std::string& utf16le, char16_t c) {
  utf16le.push_back(static_cast<char>(c & 0xFF));
  utf16le.push_back(static_cast<char>(c >> 8));
}

std::u16string FromUtf16Le(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

// Bytes 0x80-0x9F that a single-byte code page leaves undefined map to the
// C1 controls of the same value, as the Windows tables do.
bool IsUndefinedC1(UINT codePage, unsigned char byte) {
  if (IsDoubleByte(codePage) || codePage == CP_UTF8 || byte < 0x80 || byte > 0x9F) return false;
  Converter probe("UTF-16LE", IconvName(codePage));
  std::string ignored;
  const char b = static_cast<char>(byte);
  return probe.ok() && probe.Run(&b, 1, ignored) == 0;
}

// Decodes bytes of a code page; nullopt when strict and the input is invalid.
std::optional<std::u16string> Decode(UINT codePage, std::string_view in, bool strict) {
  Converter conv("UTF-16LE", IconvName(codePage));
  std::string out;
  std::size_t pos = 0;
  while (pos < in.size()) {
    pos += conv.Run(in.data() + pos, in.size() - pos, out);
    if (pos == in.size()) break;
    const unsigned char bad = static_cast<unsigned char>(in[pos]);
    if (IsUndefinedC1(codePage, bad)) AppendUnit(out, bad);
    else if (strict) return std::nullopt;
    else AppendUnit(out, codePage == CP_UTF8 ? kReplacement : u'?');
    ++pos;
  }
  return FromUtf16Le(out);
}

struct Encoded {
  std::string bytes;
  bool usedDefault = false;
  bool invalid = false;
};

Encoded Encode(UINT codePage, std::u16string_view in, std::string_view defaultChar, bool strict) {
  Converter conv(IconvName(codePage), "UTF-16LE");
  std::string src;
  src.reserve(in.size() * 2);
  for (char16_t c : in) AppendUnit(src, c);
  Encoded result;
  std::size_t pos = 0;
  while (pos < src.size()) {
    pos += conv.Run(src.data() + pos, src.size() - pos, result.bytes);
    if (pos == src.size()) break;
    const char16_t c = in[pos / 2];
    const bool pair = c >= 0xD800 && c < 0xDC00 && pos / 2 + 1 < in.size() && in[pos / 2 + 1] >= 0xDC00 && in[pos / 2 + 1] < 0xE000;
    if (codePage == CP_UTF8) {  // a lone surrogate
      if (strict) {
        result.invalid = true;
        return result;
      }
      result.bytes += "\xEF\xBF\xBD";
    } else if (c <= 0xFF && IsUndefinedC1(codePage, static_cast<unsigned char>(c))) {
      result.bytes.push_back(static_cast<char>(c));
    } else {
      result.bytes += defaultChar;
      result.usedDefault = true;
    }
    pos += pair ? 4 : 2;
  }
  return result;
}

bool IsKnownCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP) return false;
  return Converter("UTF-16LE", IconvName(codePage)).ok();
}

template <class Unit>
int CopyOut(const std::basic_string<Unit>& result, Unit* buffer, int size) {
  if (result.size() > INT_MAX) {
    SetLastError(ERROR_ARITHMETIC_OVERFLOW);
    return 0;
  }
  const int needed = static_cast<int>(result.size());
  if (size == 0) return needed;
  if (needed > size) {
    std::memcpy(buffer, result.data(), static_cast<std::size_t>(size) * sizeof(Unit));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, result.data(), result.size() * sizeof(Unit));
  return needed;
}

}  // namespace

WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                                             int cchWide) {
  if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWide < 0 || (cchWide > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT actual = ActualCodePage(codePage);
  if (!IsKnownCodePage(actual)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = actual == CP_UTF8 ? MB_ERR_INVALID_CHARS
                                          : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t length = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(cbMultiByte);
  const auto decoded = Decode(actual, std::string_view(multiByte, length), flags & MB_ERR_INVALID_CHARS);
  if (!decoded) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return CopyOut(*decoded, wide, cchWide);
}

WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWide, LPSTR multiByte,
                                             int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!wide || cchWide == 0 || cchWide < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT actual = ActualCodePage(codePage);
  if (!IsKnownCodePage(actual) || (actual == CP_UTF8 && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = actual == CP_UTF8 ? WC_ERR_INVALID_CHARS
                                          : WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  if (flags & ~allowed) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t length = cchWide == -1 ? korla::text::Length(wide) + 1 : static_cast<std::size_t>(cchWide);
  std::string_view fallback = "?";
  if (defaultChar && *defaultChar) fallback = std::string_view(defaultChar, IsDoubleByte(actual) ? strnlen(defaultChar, 2) : 1);
  const Encoded encoded = Encode(actual, std::u16string_view(wide, length), fallback, flags & WC_ERR_INVALID_CHARS);
  if (encoded.invalid) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = encoded.usedDefault ? TRUE : FALSE;
  return CopyOut(encoded.bytes, multiByte, cbMultiByte);
}

WINAPI_EXPORT UINT WINAPI GetACP() { return korla::machine::GetFacts().ansiCodePage; }
WINAPI_EXPORT UINT WINAPI GetOEMCP() { return korla::machine::GetFacts().oemCodePage; }
WINAPI_EXPORT BOOL WINAPI IsValidCodePage(UINT codePage) { return IsKnownCodePage(codePage) ? TRUE : FALSE; }

namespace korla::text {

std::string ToAnsi(std::u16string_view s) { return Encode(GetACP(), s, "?", false).bytes; }

std::u16string FromAnsi(std::string_view s) { return *Decode(GetACP(), s, false); }

}  // namespace korla::text
