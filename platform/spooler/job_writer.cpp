// A small program the concurrency test starts several times at once: spools
// <count> jobs to <printer>, job n holding the text "<tag> n".
#include <cstdlib>
#include <string>

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::u16string printer = korla::text::Utf8ToUtf16(argv[1]);
  const int count = std::atoi(argv[2]);
  for (int n = 0; n < count; ++n) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, nullptr)) return 3;
    std::u16string document = u"doc";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    const std::string text = std::string(argv[3]) + " " + std::to_string(n);
    DWORD written = 0;
    const bool ok = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 &&
                    WritePrinter(handle, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) &&
                    EndDocPrinter(handle);
    ClosePrinter(handle);
    if (!ok) return 4;
  }
  return 0;
}
