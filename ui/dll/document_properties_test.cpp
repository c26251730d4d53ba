// The driver's settings as applications get them through the spooler.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/user/common_controls_asked.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/ui_data.h"
#include "ui/dll/ui_dll_fixture.h"

namespace korla::ui::testing {
namespace {

// Checks the document settings that DocumentPropertiesW, DrvDocumentPropertySheets and
// DrvConvertDevMode return for printers on this driver, without showing a sheet. Properties asks
// once for the size and once for the record, and fills the output with 0xEE first so any byte left
// unwritten shows. Foreign builds another driver's DEVMODE for merging. The tests cover the
// country's default paper, taking over this driver's own record, foreign and short DEVMODEs,
// concurrent calls, a missing picture module, requests that write nothing, and the common controls
// readied by each request.
class DocumentPropertiesTest : public UiDllTest {
 protected:
  std::vector<BYTE> Properties(std::u16string printer, const void* input = nullptr) {
    // A call with no output and mode 0 returns the size of the whole record: 220 public bytes and
    // 4844 private ones make 5064.
    const LONG size = DocumentPropertiesW(nullptr, nullptr, printer.data(), nullptr, nullptr, 0);
    EXPECT_EQ(size, 5064);
    // A negative size gives an empty buffer instead of a huge one, and 0xEE marks every byte the
    // driver never wrote.
    std::vector<BYTE> out(static_cast<std::size_t>(std::max<LONG>(size, 0)), 0xEE);
    DWORD mode = DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, printer.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  static_cast<DEVMODEW*>(const_cast<void*>(input)), mode),
              IDOK);
    return out;
  }
  static const DriverDevmode& AsRecord(const std::vector<BYTE>& bytes) {
    return *reinterpret_cast<const DriverDevmode*>(bytes.data());
  }
  // A DEVMODE of another driver: public part and a private part of its own.
  static std::vector<BYTE> Foreign(WORD size, WORD extra) {
    // Bytes past the public part are 0x5A, so any foreign private byte copied into the output
    // would show.
    std::vector<BYTE> bytes(std::size_t{size} + extra, 0x5A);
    DEVMODEW dm{};
    CopyToField(dm.dmDeviceName, u"Other Printer");
    dm.dmSpecVersion = size == 220 ? 0x401 : 0x400;
    dm.dmDriverVersion = 0x123;
    dm.dmSize = size;
    dm.dmDriverExtra = extra;
    dm.dmFields = DM_COPIES | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_DUPLEX;
    dm.dmCopies = 4;
    dm.dmPaperSize = 300;
    dm.dmPaperWidth = 1000;
    dm.dmPaperLength = 2000;
    dm.dmDuplex = DMDUP_VERTICAL;
    // Only `size` bytes of the DEVMODEW are copied, so for 156 or 216 the later public fields are
    // cut off.
    std::memcpy(bytes.data(), &dm, size);
    return bytes;
  }
};

TEST_F(DocumentPropertiesTest, DefaultsWithThePaperOfTheCountry) {
  // Each printer keeps the paper of the country set when it was added: A4 for Berlin and Letter
  // for Boston, with sizes in tenths of a millimetre.
  SetCountry(49);
  AddPrinter(u"Berlin");
  SetCountry(1);
  AddPrinter(u"Boston");
  for (auto [printer, paper, width, length] :
       {std::tuple{u"Berlin", DMPAPER_A4, 2100, 2970}, std::tuple{u"Boston", DMPAPER_LETTER, 2159, 2794}}) {
    const std::vector<BYTE> out = Properties(printer);
    const DriverDevmode& record = AsRecord(out);
    EXPECT_EQ(record.Public.dmPaperSize, paper) << text::Utf16ToUtf8(printer);
    EXPECT_EQ(record.Public.dmPaperWidth, width);
    EXPECT_EQ(record.Public.dmPaperLength, length);
    EXPECT_EQ(FieldText(record.Public.dmDeviceName), kDriverName);
    EXPECT_EQ(record.Public.dmSize, 220);
    EXPECT_EQ(record.Public.dmDriverExtra, 4844);
    EXPECT_EQ(record.Private.Signature, kPrivateSignature);
    EXPECT_EQ(FieldText(record.Private.FavoriteName), u"Default Settings");
  }
}

TEST_F(DocumentPropertiesTest, CallersRecordOfThisDriverIsTakenOver) {
  AddPrinter(u"Office");
  std::vector<BYTE> input = Properties(u"Office");
  // The first output, edited in place, becomes the input of the second call.
  auto& record = *reinterpret_cast<DriverDevmode*>(input.data());
  record.Public.dmCopies = 3;
  record.Public.dmDuplex = DMDUP_HORIZONTAL;
  record.Private.TonerSavingMode = 1;
  // This driver's own record, passed back in, must keep the copies, duplex and toner setting the
  // caller changed.
  const std::vector<BYTE> output = Properties(u"Office", input.data());
  const DriverDevmode& out = AsRecord(output);
  EXPECT_EQ(out.Public.dmCopies, 3);
  EXPECT_EQ(out.Public.dmDuplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(out.Private.TonerSavingMode, 1);
}

TEST_F(DocumentPropertiesTest, ForeignDevmodes) {
  SetCountry(49);
  AddPrinter(u"Office");

  // Another driver's private part: the public settings merge, the output
  // keeps the caller's layout and carries no foreign private bytes.
  std::vector<BYTE> out = Properties(u"Office", Foreign(220, 16).data());
  const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
  EXPECT_EQ(dm->dmCopies, 4);
  EXPECT_EQ(dm->dmPaperSize, 300);
  EXPECT_EQ(dm->dmPaperWidth, 1000);
  EXPECT_EQ(dm->dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(dm->dmDriverVersion, 0x123);
  EXPECT_EQ(dm->dmDriverExtra, 16);
  EXPECT_EQ(FieldText(dm->dmDeviceName), kDriverName);
  // Bytes 220 to 235 are the 16 private bytes in the caller's layout, and they must be zeros
  // instead of the foreign 0x5A.
  EXPECT_EQ(std::vector<BYTE>(out.begin() + 220, out.begin() + 236), std::vector<BYTE>(16, 0));
  // Byte 236 lies just past 220 + 16 and is still 0xEE, so nothing was written beyond the caller's
  // size.
  EXPECT_EQ(out[236], 0xEE);

  // An older public part and a smaller one are not merged: the driver's
  // defaults come back in the caller's size.
  for (WORD size : {WORD{216}, WORD{156}}) {
    out = Properties(u"Office", Foreign(size, 0).data());
    dm = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(dm->dmSize, size);
    EXPECT_EQ(dm->dmDriverExtra, 0);
    // Copies and paper come from the driver's defaults, 1 and A4 for the country set above,
    // instead of the foreign 4 and 300.
    EXPECT_EQ(dm->dmCopies, 1) << size;
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4) << size;
    EXPECT_EQ(out[size], 0xEE);
  }
}

TEST_F(DocumentPropertiesTest, SeveralThreadsAtOnce) {
  // Every call makes UI data, which renews the module's defaults and driver name.
  AddPrinter(u"Office");
  const std::vector<BYTE> expected = Properties(u"Office");
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // Four threads make ten calls each, and every result must equal the single-threaded record byte
  // for byte.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      std::u16string name = u"Office";
      for (int i = 0; i < 10; ++i) {
        std::vector<BYTE> out(5064);
        if (DocumentPropertiesW(nullptr, nullptr, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_OUT_BUFFER) != IDOK ||
            out != expected)
          ++mismatches;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DocumentPropertiesTest, RightToLeftLanguageNeedsNoPictureModule) {
  AddPrinter(u"Office");
  RemoveInstalled("KVT30ResBmp.dll");
  std::u16string name = u"Office";
  DriverDevmode out{};
  // Without the picture module the request fails with -1.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), &out.Public, nullptr, DM_OUT_BUFFER), -1);

  // Right-to-left languages take their pictures from the language module.
  StageRightToLeftLanguage();
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), &out.Public, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(out.Private.Signature, kPrivateSignature);
}

TEST_F(DocumentPropertiesTest, RequestsWithoutOutput) {
  AddPrinter(u"Office");
  HANDLE printer = Open(u"Office");
  std::u16string name = u"Office";
  // fMode 0 with no output asks only for the size.
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, nullptr, 0, 0};
  auto sheets = Export<LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM)>("DrvDocumentPropertySheets");
  EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 5064);
  EXPECT_EQ(header.cbOut, 5064u);
  // A null header is answered with 0.
  EXPECT_EQ(sheets(nullptr, 0), 0);

  // Input alone asks for nothing to be written.
  DriverDevmode out{};
  header.pdmOut = &out.Public;
  header.fMode = DM_IN_BUFFER;
  EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  // dmSize still 0 shows the output was left untouched, although the call returned 1.
  EXPECT_EQ(out.Public.dmSize, 0);

  // The device sheet needs its request.
  EXPECT_EQ(Export<LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM)>("DrvDevicePropertySheets")(nullptr, 0), -1);
}

// Every document request first readies the common controls' classes; the
// module may be unloaded whenever the spooler likes.
TEST_F(DocumentPropertiesTest, DocumentRequestsReadyTheCommonControls) {
  AddPrinter(u"Office");
  // Counted before the request, so this request's class mask is the first new entry.
  const std::size_t before = korla::user::CommonControlClassesAsked().size();
  DriverDevmode out{};
  std::u16string name = u"Office";
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), &out.Public, nullptr, DM_OUT_BUFFER), IDOK);
  const std::vector<DWORD> asked = korla::user::CommonControlClassesAsked();
  ASSERT_GT(asked.size(), before);
  EXPECT_EQ(asked[before], DWORD{0x3FFF});
  EXPECT_EQ(Export<HRESULT(WINAPI*)()>("DllCanUnloadNow")(), S_OK);
}

TEST_F(DocumentPropertiesTest, DriverDefaultThroughConversion) {
  AddPrinter(u"Office");
  std::u16string name = u"Office";
  auto convert = Export<BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD)>("DrvConvertDevMode");
  LONG count = 5000;
  DriverDevmode out{};
  SetLastError(0);
  // 5000 is short of 5064, so the call fails with ERROR_INSUFFICIENT_BUFFER and sets `count` to
  // the size needed, which the second call then uses.
  EXPECT_FALSE(convert(name.data(), nullptr, &out.Public, &count, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 5064);
  EXPECT_TRUE(convert(name.data(), nullptr, &out.Public, &count, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(FieldText(out.Public.dmDeviceName), kDriverName);
  EXPECT_EQ(out.Private.Signature, kPrivateSignature);
  std::u16string missing = u"Missing";
  // A printer that does not exist gets no default.
  EXPECT_FALSE(convert(missing.data(), nullptr, &out.Public, &count, CDM_DRIVER_DEFAULT));
}

}  // namespace
}  // namespace korla::ui::testing
