#include "ui/dll/printer_data.h"

#include <new>
#include <string>

#include "ui/common/user_name_suffix.h"

namespace korla::ui {
namespace {

struct PairNames {
  const char16_t* size;
  const char16_t* data;
  bool perUser;
};

constexpr PairNames kPairs[] = {
    {u"PrinterDataSize", u"PrinterData", false},
    {u"DeviceDataSize", u"DeviceData", false},
    {u"PrivateDevmodeDataSize", u"PrivateDevmodeData", true},
    {u"CustomPaperSize", u"CustomPaperData", false},
};

// The value names of a pair; the per-user pair carries the user's name.
std::pair<std::u16string, std::u16string> NamesOf(PrinterDataPair pair) {
  const PairNames& names = kPairs[static_cast<int>(pair)];
  std::u16string suffix;
  if (names.perUser) {
    WCHAR user[kUserSuffixChars];
    GetUserNameSuffix(user);
    suffix = user;
  }
  return {names.size + suffix, names.data + suffix};
}

// Asks the size first, then reads into a block of that size.
template <class T, class Read>
InfoBlock<T> ReadInfo(Read&& read) {
  DWORD needed = 0;
  read(nullptr, 0, &needed);
  if (needed < sizeof(T)) return nullptr;
  InfoBlock<T> block(static_cast<T*>(::operator new(needed, std::nothrow)));
  if (!block || !read(reinterpret_cast<LPBYTE>(block.get()), needed, &needed)) return nullptr;
  return block;
}

template <class T>
InfoBlock<T> PrinterInfo(HANDLE printer, DWORD level) {
  return ReadInfo<T>([&](LPBYTE buffer, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, level, buffer, size, needed);
  });
}

}  // namespace

bool WritePrinterDataPair(HANDLE printer, const void* data, DWORD size, PrinterDataPair pair) {
  auto [sizeName, dataName] = NamesOf(pair);
  if (SetPrinterDataW(printer, sizeName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&size), sizeof size) != ERROR_SUCCESS)
    return false;
  return SetPrinterDataW(printer, dataName.data(), REG_BINARY, static_cast<LPBYTE>(const_cast<void*>(data)), size) ==
         ERROR_SUCCESS;
}

std::vector<BYTE> ReadPrinterDataPair(HANDLE printer, PrinterDataPair pair) {
  auto [sizeName, dataName] = NamesOf(pair);
  DWORD size = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, sizeName.data(), &type, reinterpret_cast<LPBYTE>(&size), sizeof size, &needed) !=
          ERROR_SUCCESS ||
      size == 0)
    return {};
  std::vector<BYTE> data;
  try {
    data.resize(size);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (GetPrinterDataW(printer, dataName.data(), &type, data.data(), size, &needed) != ERROR_SUCCESS) return {};
  return data;
}

InfoBlock<PRINTER_INFO_2W> GetPrinterInfo2(HANDLE printer) {
  auto info = PrinterInfo<PRINTER_INFO_2W>(printer, 2);
  if (!info) {
    std::string text = "Registry_GetHL fail, level:2, error code is " + std::to_string(GetLastError()) + "\n";
    OutputDebugStringA(text.c_str());
  }
  return info;
}

InfoBlock<PRINTER_INFO_4W> GetPrinterInfo4(HANDLE printer) { return PrinterInfo<PRINTER_INFO_4W>(printer, 4); }
InfoBlock<PRINTER_INFO_8W> GetPrinterInfo8(HANDLE printer) { return PrinterInfo<PRINTER_INFO_8W>(printer, 8); }

InfoBlock<DRIVER_INFO_2W> GetDriverInfo2(HANDLE printer) {
  return ReadInfo<DRIVER_INFO_2W>([&](LPBYTE buffer, DWORD size, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, 2, buffer, size, needed);
  });
}

}  // namespace korla::ui
