// Tests' printers on the printer's USB port, paused with jobs waiting, so
// that the port is busy.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Nimbrel/product_monitor_test_support.h"
#include "platform/win32.h"

namespace aerobind::testing {

// Adds a paused printer on a port holding `jobs` jobs.
inline void AddPrinterWithJobs(std::u16string name, std::u16string_view port, int jobs) {
  ASSERT_TRUE(nimbrel::testing::AddPrinterOnPort(name, port)) << GetLastError();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &admin));
  ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
  for (int i = 0; i < jobs; ++i) {
    std::u16string document = u"waiting";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("job"), 3, &written));
    ASSERT_TRUE(EndDocPrinter(printer));
  }
  ClosePrinter(printer);
}

}  // namespace aerobind::testing
