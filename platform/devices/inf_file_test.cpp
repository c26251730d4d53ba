/*
 * Runs the INF reader from raw bytes up, always through Parse, which calls DecodeInf and then
 * ParseInf. One printer package checks how models are gathered across decorated sections, how
 * strings are substituted and how ids are looked up, then which install section is chosen and
 * which files it installs where. Table cases feed malformed or oversized text and record whether
 * the INF still parses and whether a printer install comes out of it. DriverVer cases check the
 * packed version and the date, and one case checks that UTF-16 text with a byte-order mark is
 * decoded.
 */
#include "platform/devices/inf_file.h"

#include <gtest/gtest.h>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

namespace {

// Each line exercises one rule. "Old, 32-bit" is a quoted description holding a comma, and "100%%
// sure" escapes a percent sign. QX.Install has bare, .NT and .NTamd64 variants. QX.Driver renames
// one file, tries a path escape and repeats qxdr.dll in other case. QX.Missing names no section,
// and QX.Elsewhere is a file section no install refers to.
constexpr char kPrinterInf[] =
    "; a printer package\r\n"
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass = Printer ; the class\r\n"
    "[Manufacturer]\r\n%Maker%=Korla,NTamd64\r\n"
    "[Korla]\r\n\"Old, 32-bit\" = Old.Install, USBPRINT\\OLD\r\n"
    "[Korla.NTamd64]\r\n%Model% = QX.Install, USBPRINT\\KORLAQX, KORLAQX\r\n\"100%% sure\" = QX.Install, ROOT\\SURE\r\n"
    "[QX.Install]\r\nDriverFile=wrong.dll\r\n"
    "[QX.Install.NT]\r\nCopyFiles=@only.dll\r\nDriverFile=nt.dll\r\nDataFile=nt.dll\r\nConfigFile=nt.dll\r\n"
    "[QX.Install.NTamd64]\r\nCopyFiles=QX.Driver, QX.System, QX.Missing, @qx.chm\r\nDriverFile=qxdr.dll\r\n"
    "DataFile=qxui.dll\r\nConfigFile=qxui.dll\r\nHelpFile=qx.chm\r\nLanguageMonitor=%Monitor%,qxlm.dll\r\n"
    "[QX.Driver]\r\nqxdr.dll\r\nqxui.dll\r\nqxres.dll,qxres_src.dll\r\n..\\escape.dll\r\nQXDR.DLL\r\n"
    "[QX.System]\r\nqxlm.dll\r\n"
    "[QX.Elsewhere]\r\nfar.dll\r\n"
    "[DestinationDirs]\r\nDefaultDestDir=66000\r\nQX.System=11\r\nQX.Elsewhere=66000,sub\r\n"
    "[SourceDisksFiles.amd64]\r\nqxdr.dll=1\r\nextra.ini=1\r\n"
    "[Strings]\r\nMaker=\"Korla\"\r\nModel=\"KORLA QX Series\"\r\nMonitor=\"KORLA QX Language Monitor\"\r\n";

Inf Parse(std::string_view text) {
  auto content = DecodeInf(text);
  EXPECT_TRUE(content);
  auto inf = ParseInf(*content);
  EXPECT_TRUE(inf);
  // When decoding or parsing fails, the caller gets an empty Inf with no sections, so its own
  // checks fail as well.
  return inf ? *inf : Inf{};
}

// The bare [Korla] section is read along with [Korla.NTamd64], in file order, so three models come
// back. %Model% is replaced from [Strings] and %% becomes a single %. Lookup ignores case, so
// "korlaqx" finds the second model, but it matches whole ids only, so the prefix USBPRINT\KORLA
// finds nothing.
TEST(InfFile, ModelsComeFromEveryDecorationWithTheirStringsAndIds) {
  const Inf inf = Parse(kPrinterInf);
  EXPECT_EQ(InfClass(inf), u"Printer");
  const auto models = InfModels(inf);
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0].description, u"Old, 32-bit");
  EXPECT_EQ(models[0].ids, std::vector<std::u16string>{u"USBPRINT\\OLD"});
  EXPECT_EQ(models[1].description, u"KORLA QX Series");
  EXPECT_EQ(models[1].installSection, u"QX.Install");
  EXPECT_EQ(models[1].ids, (std::vector<std::u16string>{u"USBPRINT\\KORLAQX", u"KORLAQX"}));
  EXPECT_EQ(models[2].description, u"100% sure");
  EXPECT_EQ(InfModelFor(inf, u"korlaqx")->description, u"KORLA QX Series");
  EXPECT_FALSE(InfModelFor(inf, u"USBPRINT\\KORLA"));
}

// The .NTamd64 install section wins over .NT and the bare one, so the driver is qxdr.dll and not
// nt.dll or wrong.dll. In the file list, QX.Missing adds nothing, ..\escape.dll is dropped because
// it is not a plain name, and QXDR.DLL is dropped as a repeat ignoring case. Folder 66000 maps to
// the driver folder and 11 to the system folder.
TEST(InfFile, ThePrinterInstallTakesTheBestDecorationAndKeepsOnlyPlainFileNames) {
  const Inf inf = Parse(kPrinterInf);
  const auto install = InfPrinterInstallOf(inf, *InfModelFor(inf, u"KORLAQX"));
  ASSERT_TRUE(install);
  EXPECT_EQ(install->driverFile, u"qxdr.dll");
  EXPECT_EQ(install->dataFile, u"qxui.dll");
  EXPECT_EQ(install->helpFile, u"qx.chm");
  EXPECT_EQ(install->monitorName, u"KORLA QX Language Monitor");
  EXPECT_EQ(install->monitorDll, u"qxlm.dll");
  const std::u16string drivers(machine::kDriverDir), system(machine::kSystemDir);
  std::vector<std::u16string> files;
  for (const auto& f : install->files) files.push_back(f.name + u"<" + f.source + u">" + f.destination);
  EXPECT_EQ(files, (std::vector<std::u16string>{u"qxdr.dll<qxdr.dll>" + drivers, u"qxui.dll<qxui.dll>" + drivers,
                                                u"qxres.dll<qxres_src.dll>" + drivers, u"qxlm.dll<qxlm.dll>" + system,
                                                u"qx.chm<qx.chm>" + drivers}));
  // Entries from [SourceDisksFiles.amd64] come first, then the install's files by source name,
  // each once. That is why qxres_src.dll appears rather than qxres.dll, and qxdr.dll appears only
  // once.
  EXPECT_EQ(InfSourceFiles(inf), (std::vector<std::u16string>{u"qxdr.dll", u"extra.ini", u"qxui.dll", u"qxres_src.dll",
                                                              u"qxlm.dll", u"qx.chm"}));
}

TEST(InfFile, BadTextIsRefusedOrPassedOver) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
    bool installs;
  };
  const std::string head = "[Version]\nClass=Printer\n[Manufacturer]\nK=M\n[M]\nQ=I,ID\n";
  const Case cases[] = {
      {"no version section", "[Manufacturer]\nK=M\n", false, false},
      {"a line over the limit", head + std::string(kMaxInfLineChars + 1, 'x') + "\n", false, false},
      {"too many lines", head + [] {
         std::string lines;
         // The six lines of head plus kMaxInfLines more put the line count over the limit.
         for (std::size_t i = 0; i < kMaxInfLines; ++i) lines += "a\n";
         return lines;
       }(), false, false},
      {"no install section", head, true, false},
      {"a driver file with a path", head + "[I]\nDriverFile=..\\x.dll\nDataFile=u.dll\nConfigFile=u.dll\n", true, false},
      {"no data file", head + "[I]\nDriverFile=d.dll\nConfigFile=u.dll\n", true, false},
      {"strings that outgrow a line",
       "[Version]\n[Manufacturer]\nK=M\n[M]\n" + [] {
         // The raw line stays short, but forty references to s, each replaced by 200 characters,
         // grow to 8000, past kMaxInfLineChars. The value is dropped, so the INF still parses but
         // yields no install.
         std::string refs;
         for (int i = 0; i < 40; ++i) refs += "%s%";
         return refs;
       }() + "=I,ID\n[I]\nDriverFile=d.dll\nDataFile=u.dll\nConfigFile=u.dll\n[Strings]\ns=\"" + std::string(200, 'y') + "\"\n",
       true, false},
      {"a complete install", head + "[I]\nDriverFile=d.dll\nDataFile=u.dll\nConfigFile=u.dll\n", true, true},
  };
  for (const auto& c : cases) {
    auto content = DecodeInf(c.text);
    ASSERT_TRUE(content) << c.name;
    const auto inf = ParseInf(*content);
    EXPECT_EQ(inf.has_value(), c.parses) << c.name;
    if (!inf) continue;
    const auto model = InfModelFor(*inf, u"ID");
    // An install counts only when the model for ID is found and its install section names a
    // driver, data and config file.
    EXPECT_EQ(model && InfPrinterInstallOf(*inf, *model), c.installs) << c.name;
  }
  // One byte over kMaxInfBytes is refused whatever the bytes are.
  EXPECT_FALSE(DecodeInf(std::string(kMaxInfBytes + 1, ' ')));
}

TEST(InfFile, DriverVerGivesTheDateAndVersionOrNothingWhenMalformed) {
  struct Case {
    const char* line;
    bool read;
    DWORDLONG version;
    ULONGLONG date;  // 100-nanosecond steps since 1601
  };
  constexpr ULONGLONG kJune1st2026 = 13424745600ull * 10'000'000;
  // Each part of w.x.y.z takes 16 bits, with w highest. For example, 6.1.2.65535 gives
  // 0x000600010002FFFF, the short form 2.5 fills the rest with zeros to give 0x0002000500000000,
  // and a bare date gives version 0.
  const Case cases[] = {
      {"DriverVer=06/01/2026,1.0.0.0", true, 0x0001000000000000ull, kJune1st2026},
      {"DriverVer = \"06/01/2026\" , 6.1.2.65535", true, 0x000600010002FFFFull, kJune1st2026},
      {"DriverVer=%Date%,2.5", true, 0x0002000500000000ull, kJune1st2026},
      {"DriverVer=06/01/2026", true, 0, kJune1st2026},
      {"DriverVer=01/01/1601,0.0.0.1", true, 1, 0},
      {"DriverVer=02/30/2026,1.0.0.0", false, 0, 0},
      {"DriverVer=06/01/2026,1.0.0.65536", false, 0, 0},
      {"DriverVer=06/01/2026,1.0.0.0.0", false, 0, 0},
      {"DriverVer=06/01/2026,1.x", false, 0, 0},
      {"DriverVer=2026-06-01,1.0.0.0", false, 0, 0},
      {"DriverVer=,1.0.0.0", false, 0, 0},
      {"Provider=Korla", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Every line is wrapped in a [Version] section beside a [Strings] Date entry, so that %Date%
    // can be substituted. A malformed DriverVer shows up only as nullopt here, never as a parse
    // failure.
    const auto ver = InfDriverVersion(Parse(std::string("[Version]\r\n") + c.line + "\r\n[Strings]\r\nDate=06/01/2026\r\n"));
    ASSERT_EQ(ver.has_value(), c.read) << c.line;
    if (!ver) continue;
    EXPECT_EQ(ver->version, c.version) << c.line;
    // FILETIME splits the count into two 32-bit halves, so the high half is shifted back up before
    // comparing.
    EXPECT_EQ(ver->date.dwLowDateTime | ULONGLONG{ver->date.dwHighDateTime} << 32, c.date) << c.line;
  }
}

TEST(InfFile, Utf16TextWithAByteOrderMarkIsRead) {
  const std::u16string text = u"[Version]\r\nClass=Image\r\n";
  // FF FE is the little-endian UTF-16 byte-order mark; each character then follows as its low byte
  // and then its high byte.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(InfClass(Parse(bytes)), u"Image");
}

}  // namespace
