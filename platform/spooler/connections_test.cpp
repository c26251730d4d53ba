// Printer connections and the driver version of drivers added below level 6.
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/resource_format.h"
#include "platform/kernel/text.h"
#include "platform/spooler/spooler_test_support.h"

using namespace korla;
using namespace korla::spooler::testing;
using korla::text::Utf16ToUtf8;

namespace {

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

class Connections : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [name, share, attributes] : {std::tuple{u"Office", u"OfficeShare", DWORD{PRINTER_ATTRIBUTE_SHARED}},
                                                   std::tuple{u"Private", u"", DWORD{0}}}) {
      HANDLE printer = AddPrinter(name, u"LPT1:", kDriver, attributes, share);
      ASSERT_NE(printer, nullptr) << GetLastError();
      ClosePrinter(printer);
    }
  }
  // The printers an enumeration lists at level 4: name, server and attributes.
  static std::vector<std::string> Enumerate(DWORD flags) {
    DWORD needed = 0, returned = 0;
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    std::vector<std::string> out;
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned)) return {"failed"};
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
      out.push_back(Utf16ToUtf8(Text(info[i].pPrinterName)) + " " + Utf16ToUtf8(Text(info[i].pServerName)) + " " +
                    std::to_string(info[i].Attributes & (PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK)));
    return out;
  }
};

TEST_F(Connections, AConnectionIsMadeToASharedQueueOnly) {
  struct Case {
    const char16_t* name;
    BOOL ok;
    DWORD error;
  } cases[] = {
      {u"\\\\srv\\OfficeShare", TRUE, 0},
      {u"\\\\PRINTSRV\\office", TRUE, 0},  // a shared printer's own name serves too
      {u"\\\\srv\\Private", FALSE, ERROR_INVALID_PRINTER_NAME},  // not shared
      {u"\\\\srv\\Missing", FALSE, ERROR_INVALID_PRINTER_NAME},
      {u"OfficeShare", FALSE, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\srv", FALSE, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\srv\\", FALSE, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\\\OfficeShare", FALSE, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\srv\\Office\\more", FALSE, ERROR_INVALID_PRINTER_NAME},
      {nullptr, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    std::u16string name = c.name ? c.name : u"";
    SetLastError(0);
    EXPECT_EQ(AddPrinterConnectionW(c.name ? name.data() : nullptr), c.ok) << Utf16ToUtf8(name);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error) << Utf16ToUtf8(name);
    }
  }

  EXPECT_EQ(Enumerate(PRINTER_ENUM_LOCAL), (std::vector<std::string>{"Office (null) 64", "Private (null) 64"}));
  EXPECT_EQ(Enumerate(PRINTER_ENUM_CONNECTIONS),  // in the order they were made
            (std::vector<std::string>{"\\\\srv\\OfficeShare \\\\srv 16", "\\\\PRINTSRV\\office \\\\PRINTSRV 16"}));
  EXPECT_EQ(Enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).size(), 4u);

  std::u16string gone = u"\\\\srv\\officeshare";
  EXPECT_TRUE(DeletePrinterConnectionW(gone.data()));
  SetLastError(0);
  EXPECT_FALSE(DeletePrinterConnectionW(gone.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(Enumerate(PRINTER_ENUM_CONNECTIONS), (std::vector<std::string>{"\\\\PRINTSRV\\office \\\\PRINTSRV 16"}));
}

TEST_F(Connections, AConnectedPrinterNamesItsServerAndIsANetworkPrinter) {
  std::u16string path = u"\\\\srv\\OfficeShare";
  ASSERT_TRUE(AddPrinterConnectionW(path.data()));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(path.data(), &printer, nullptr)) << GetLastError();
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(Text(info->pServerName), u"\\\\srv");
  EXPECT_EQ(Text(info->pPrinterName), path);
  EXPECT_EQ(Text(info->pShareName), u"OfficeShare");
  EXPECT_EQ(Text(info->pDriverName), kDriver);
  EXPECT_EQ(info->Attributes & (PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED),
            static_cast<DWORD>(PRINTER_ATTRIBUTE_NETWORK | PRINTER_ATTRIBUTE_SHARED));
  ClosePrinter(printer);

  // The queue itself stays a local printer with no server.
  std::u16string local = u"Office";
  ASSERT_TRUE(OpenPrinterW(local.data(), &printer, nullptr));
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(printer, 4, buffer.data(), needed, &needed));
  const auto* local4 = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  EXPECT_EQ(local4->pServerName, nullptr);
  EXPECT_EQ(local4->Attributes & PRINTER_ATTRIBUTE_NETWORK, 0u);
  ClosePrinter(printer);
}

// A resource-only module holding one version resource with this file version.
std::vector<char> VersionModule(DWORD fileVersionMS, DWORD fileVersionLS, DWORD signature = 0xFEEF04BD) {
  namespace format = korla::resources::format;
  std::vector<char> data(92);
  auto put = [&](std::size_t offset, auto value) { std::memcpy(data.data() + offset, &value, sizeof value); };
  put(0, WORD{92});
  put(2, WORD{52});
  const std::u16string key = u"VS_VERSION_INFO";
  std::memcpy(data.data() + 6, key.c_str(), (key.size() + 1) * 2);
  const DWORD fixed[] = {signature, 0x10000, fileVersionMS, fileVersionLS, fileVersionMS, fileVersionLS, 0x3F, 0, 4, 3, 3, 0, 0};
  std::memcpy(data.data() + 40, fixed, sizeof fixed);
  const format::Header header{{'K', 'R', 'E', 'S'}, format::kVersion, 1, 0};
  const format::Entry entry{16, 1, 0x0409, 0, 40, static_cast<std::uint32_t>(data.size())};
  std::vector<char> image(40 + data.size());
  std::memcpy(image.data(), &header, sizeof header);
  std::memcpy(image.data() + sizeof header, &entry, sizeof entry);
  std::memcpy(image.data() + 40, data.data(), data.size());
  return image;
}

TEST_F(Connections, ADriverAddedBelowLevelSixTakesItsVersionFromItsDriverFile) {
  const std::u16string dir(machine::kDriverDir);
  auto write = [&](const char16_t* name, const std::vector<char>& bytes) {
    std::ofstream(machine_.Host(dir + u"\\" + name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  write(u"Versioned.dll", VersionModule(0x00050004, 0x00030002));
  write(u"Forged.dll", VersionModule(0x00050004, 0x00030002, 0x12345678));
  struct Case {
    const char16_t* driver;
    const char16_t* file;
    DWORD level;
    ULONGLONG given;
    ULONGLONG version;
  } cases[] = {
      {u"Versioned 3", u"Versioned.dll", 3, 0, 0x0005000400030002ull},
      {u"Versioned 2", u"Versioned.dll", 2, 0, 0x0005000400030002ull},
      {u"Given 6", u"Versioned.dll", 6, 0x0001000200030004ull, 0x0001000200030004ull},  // the caller's own
      {u"Forged 3", u"Forged.dll", 3, 0, 0},
      {u"Plain 3", u"TestDR.dll", 3, 0, 0},  // no resources at all
  };
  for (const auto& c : cases) {
    const std::u16string name = c.driver;
    ASSERT_TRUE(AddDriver(c.level, name, dir + u"\\" + c.file, dir + u"\\TestUI.dll", c.given)) << Utf16ToUtf8(name);
    HANDLE printer = AddPrinter(name + u" printer", u"LPT1:", name);
    ASSERT_NE(printer, nullptr);
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 6, buffer.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const DRIVER_INFO_6W*>(buffer.data())->dwlDriverVersion, c.version) << Utf16ToUtf8(name);
    ClosePrinter(printer);
  }
}

}  // namespace
