// The printf-style formatter of the layer, on char16_t, with the Windows C
// runtime's conversions and sizes (see strings.h).
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/errors.h"
#include "platform/kernel/narrow.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/text.h"

namespace korla::text {
namespace {

struct Spec {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  enum Size { kDefault, kChar, kShort, kLong, kLongLong, kPointerSized } size = kDefault;
  bool narrowFlag = false, wideFlag = false;  // h / l or w, for strings and characters
};

// Appends `prefix` (sign, 0x) and `body` padded to the width; zeros go between them.
void Emit(std::u16string& out, const Spec& spec, std::u16string_view prefix, std::u16string_view body, bool zeroPadding) {
  const std::size_t len = prefix.size() + body.size();
  const std::size_t pad = spec.width > 0 && static_cast<std::size_t>(spec.width) > len ? spec.width - len : 0;
  if (!spec.left && !zeroPadding) out.append(pad, u' ');
  out += prefix;
  if (!spec.left && zeroPadding) out.append(pad, u'0');
  out += body;
  if (spec.left) out.append(pad, u' ');
}

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

void FormatInteger(std::u16string& out, const Spec& spec, char conv, unsigned long long magnitude, bool negative) {
  const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string body;
  for (unsigned long long v = magnitude; v; v /= base) body.insert(body.begin(), static_cast<char16_t>(digits[v % base]));
  if (spec.precision < 0 && body.empty()) body = u"0";
  if (spec.precision > 0 && body.size() < static_cast<std::size_t>(spec.precision))
    body.insert(0, spec.precision - body.size(), u'0');
  std::u16string prefix;
  if (negative) prefix = u"-";
  else if (spec.plus && (conv == 'd' || conv == 'i')) prefix = u"+";
  else if (spec.space && (conv == 'd' || conv == 'i')) prefix = u" ";
  if (spec.alternate && magnitude != 0) {
    if (conv == 'x') prefix += u"0x";
    else if (conv == 'X') prefix += u"0X";
    else if (conv == 'o' && body[0] != u'0') body.insert(body.begin(), u'0');
  }
  Emit(out, spec, prefix, body, spec.zero && spec.precision < 0);
}

// %f with the runtime's rounding: the exact decimal expansion of the binary
// value, cut after `precision` digits and rounded half away from zero.
std::string FixedDigits(double magnitude, int precision, bool alternate) {
  constexpr int kExact = 1100;  // enough fraction digits for every double
  static thread_local char buf[400 + kExact];
  std::snprintf(buf, sizeof buf, "%.*f", kExact, magnitude);
  std::string s(buf);
  const std::size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, precision);
  if (precision < kExact && s[dot + 1 + precision] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) ++digits[i];
    else digits.insert(digits.begin(), '1');
  }
  if (precision > kExact) digits.append(precision - kExact, '0');
  const std::size_t split = digits.size() - precision;
  std::string result = digits.substr(0, split);
  if (precision > 0 || alternate) result += '.';
  result += digits.substr(split);
  return result;
}

void FormatFloat(std::u16string& out, const Spec& spec, char conv, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  std::u16string prefix = negative ? u"-" : (spec.plus ? u"+" : (spec.space ? u" " : u""));
  if (!std::isfinite(value)) {
    const bool upper = conv >= 'A' && conv <= 'Z';
    Emit(out, spec, prefix, std::isnan(value) ? (upper ? u"NAN" : u"nan") : (upper ? u"INF" : u"inf"), false);
    return;
  }
  std::string body;
  if (conv == 'f' || conv == 'F') {
    body = FixedDigits(magnitude, spec.precision < 0 ? 6 : spec.precision, spec.alternate);
  } else {
    char fmt[8] = "%";
    if (spec.alternate) std::strcat(fmt, "#");
    std::strcat(fmt, ".*");
    const std::size_t n = std::strlen(fmt);
    fmt[n] = conv;
    fmt[n + 1] = 0;
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, spec.precision < 0 ? 6 : (spec.precision > 300 ? 300 : spec.precision), magnitude);
    body = buf;
  }
  Emit(out, spec, prefix, Ascii(body), spec.zero);
}

// A width or precision written in the format; absurd values stop growing instead of overflowing.
int Digits(const char16_t*& p) {
  int value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) value = value > INT_MAX / 10 - 1 ? value : value * 10 + (*p - u'0');
  return value;
}

void FormatText(std::u16string& out, Spec spec, std::u16string_view text) {
  if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision)) text = text.substr(0, spec.precision);
  Emit(out, spec, u"", text, false);
}

}  // namespace

std::u16string FormatV(const char16_t* format, va_list args, bool wideDefault) {
  std::u16string out;
  if (!format) return out;
  va_list ap;
  va_copy(ap, args);
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    const char16_t* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == u'-') spec.left = true;
      else if (*p == u'+') spec.plus = true;
      else if (*p == u' ') spec.space = true;
      else if (*p == u'#') spec.alternate = true;
      else if (*p == u'0') spec.zero = true;
      else break;
    }
    if (*p == u'*') {
      const int width = va_arg(ap, int);
      if (width < 0) spec.left = true;
      spec.width = width == INT_MIN ? INT_MAX : (width < 0 ? -width : width);
      ++p;
    } else {
      spec.width = Digits(p);
    }
    if (*p == u'.') {
      ++p;
      spec.precision = 0;
      if (*p == u'*') {
        spec.precision = va_arg(ap, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        spec.precision = Digits(p);
      }
    }
    if (spec.left) spec.zero = false;
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') spec.size = Spec::kLongLong, p += 3;
    else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') spec.size = Spec::kDefault, p += 3;
    else if (p[0] == u'I' || p[0] == u'z' || p[0] == u't' || p[0] == u'j') spec.size = p[0] == u'j' ? Spec::kLongLong : Spec::kPointerSized, ++p;
    else if (p[0] == u'h' && p[1] == u'h') spec.size = Spec::kChar, spec.narrowFlag = true, p += 2;
    else if (p[0] == u'h') spec.size = Spec::kShort, spec.narrowFlag = true, ++p;
    else if (p[0] == u'l' && p[1] == u'l') spec.size = Spec::kLongLong, p += 2;
    else if (p[0] == u'l' || p[0] == u'w') spec.size = Spec::kLong, spec.wideFlag = true, ++p;
    else if (p[0] == u'L') ++p;

    const char16_t conv = *p;
    if (!conv) break;
    ++p;
    switch (conv) {
      case u'd':
      case u'i': {
        long long v;
        if (spec.size == Spec::kLongLong || spec.size == Spec::kPointerSized) v = va_arg(ap, long long);
        else v = va_arg(ap, int);
        if (spec.size == Spec::kShort) v = static_cast<short>(v);
        if (spec.size == Spec::kChar) v = static_cast<signed char>(v);
        const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        FormatInteger(out, spec, static_cast<char>(conv), magnitude, v < 0);
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        unsigned long long v;
        if (spec.size == Spec::kLongLong || spec.size == Spec::kPointerSized) v = va_arg(ap, unsigned long long);
        else v = va_arg(ap, unsigned);
        if (spec.size == Spec::kShort) v = static_cast<unsigned short>(v);
        if (spec.size == Spec::kChar) v = static_cast<unsigned char>(v);
        FormatInteger(out, spec, static_cast<char>(conv), v, false);
        break;
      }
      case u'p': {
        Spec pointer = spec;
        pointer.precision = 16;
        FormatInteger(out, pointer, 'X', reinterpret_cast<std::uintptr_t>(va_arg(ap, void*)), false);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        FormatFloat(out, spec, static_cast<char>(conv), va_arg(ap, double));
        break;
      case u's':
      case u'S':
      case u'Z': {
        const bool wide = spec.wideFlag || (!spec.narrowFlag && ((conv == u's') == wideDefault));
        if (wide) {
          const char16_t* s = va_arg(ap, const char16_t*);
          FormatText(out, spec, s ? View(s) : u"(null)");
        } else {
          const char* s = va_arg(ap, const char*);
          FormatText(out, spec, s ? kernel::Widen(s) : u"(null)");
        }
        break;
      }
      case u'c':
      case u'C': {
        const bool wide = spec.wideFlag || (!spec.narrowFlag && ((conv == u'c') == wideDefault));
        const int c = va_arg(ap, int);
        spec.precision = -1;
        if (wide) FormatText(out, spec, std::u16string(1, static_cast<char16_t>(c)));
        else FormatText(out, spec, kernel::Widen(std::string(1, static_cast<char>(c))));
        break;
      }
      case u'%':
        out += u'%';
        break;
      case u'n':
        (void)va_arg(ap, void*);  // writing the count is disabled, as in the runtime's default
        break;
      default:
        out.append(start, p);  // not a conversion: kept as written
        break;
    }
  }
  va_end(ap);
  return out;
}

std::u16string Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string s = FormatV(format, args);
  va_end(args);
  return s;
}

}  // namespace korla::text

namespace {

using korla::text::FormatV;

constexpr std::size_t kWsprintfLimit = 1024;

template <class C>
int CopyOut(C* buffer, std::basic_string_view<C> text) {
  std::char_traits<C>::copy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

// The _s rule: the whole text and its zero must fit, else -1 and an empty buffer.
template <class C>
int CopyWhole(C* buffer, std::size_t size, std::basic_string_view<C> text) {
  if (!buffer || size == 0) return -1;
  if (text.size() >= size) {
    buffer[0] = 0;
    return -1;
  }
  return CopyOut(buffer, text);
}

std::string FormatNarrow(const char* format, va_list args) {
  return korla::kernel::Narrow(FormatV(korla::kernel::Widen(format).c_str(), args, false));
}

}  // namespace

WINAPI_EXPORT int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  if (!buffer) return 0;
  const std::u16string s = FormatV(format, args);
  return CopyOut<char16_t>(buffer, std::u16string_view(s).substr(0, kWsprintfLimit - 1));
}

WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wvsprintfW(buffer, format, args);
  va_end(args);
  return n;
}

WINAPI_EXPORT int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  if (!buffer) return 0;
  const std::string s = FormatNarrow(format, args);
  return CopyOut<char>(buffer, std::string_view(s).substr(0, kWsprintfLimit - 1));
}

WINAPI_EXPORT int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}

WINAPI_EXPORT int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
  if (!format) return -1;
  const std::u16string s = FormatV(format, args);
  return CopyWhole<char16_t>(buffer, size, s);
}

WINAPI_EXPORT int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vswprintf_s(buffer, size, format, args);
  va_end(args);
  return n;
}

WINAPI_EXPORT int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  if (!format) return -1;
  const std::string s = FormatNarrow(format, args);
  return CopyWhole<char>(buffer, size, s);
}

WINAPI_EXPORT int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsprintf_s(buffer, size, format, args);
  va_end(args);
  return n;
}

WINAPI_EXPORT int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args) {
  if (!buffer || size == 0 || !format) return -1;
  const std::u16string s = FormatV(format, args);
  if (count != _TRUNCATE && count < size) {
    if (s.size() <= count) return CopyOut<char16_t>(buffer, s);
    CopyOut<char16_t>(buffer, std::u16string_view(s).substr(0, count));
    return -1;
  }
  if (s.size() < size) return CopyOut<char16_t>(buffer, s);
  if (count != _TRUNCATE) {
    buffer[0] = 0;
    return -1;
  }
  CopyOut<char16_t>(buffer, std::u16string_view(s).substr(0, size - 1));
  return -1;
}

WINAPI_EXPORT int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = _vsnwprintf_s(buffer, size, count, format, args);
  va_end(args);
  return n;
}

WINAPI_EXPORT int _scwprintf(const char16_t* format, ...) {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  const std::u16string s = FormatV(format, args);
  va_end(args);
  return static_cast<int>(s.size());
}

WINAPI_EXPORT HRESULT StringCchVPrintfW(LPWSTR buffer, size_t cch, LPCWSTR format, va_list args) {
  if (!buffer || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  const std::u16string s = FormatV(format, args);
  if (s.size() < cch) {
    CopyOut<char16_t>(buffer, s);
    return S_OK;
  }
  CopyOut<char16_t>(buffer, std::u16string_view(s).substr(0, cch - 1));
  return STRSAFE_E_INSUFFICIENT_BUFFER;
}

WINAPI_EXPORT HRESULT StringCchPrintfW(LPWSTR buffer, size_t cch, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = StringCchVPrintfW(buffer, cch, format, args);
  va_end(args);
  return hr;
}
