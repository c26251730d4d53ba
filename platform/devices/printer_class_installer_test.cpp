// The printer class installer as plug and play runs it: through newdev, DIFx
// and a flagged device plugged in or re-enumerated, with the spooler of the
// machine taking the driver and the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/devices/device_tree.h"
#include "platform/devices/difx/difxapi.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/setupapi.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"
#include "platform/testing/temp_machine.h"

using namespace korla;
using namespace korla::devices;

namespace {

// kInf is the machine path where SetUp writes the package, and kPrinterId is the USBPRINT instance
// that the id USBPRINT\KORLAQX matches.
constexpr char16_t kInf[] = u"C:\\Package\\Driver\\qx.inf";
constexpr char16_t kModel[] = u"KORLA QX Series";
constexpr char16_t kPrinterId[] = u"USBPRINT\\KORLAQX\\7&1&0&USB001";

constexpr char kInfText[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nProvider=%Maker%\r\nDriverVer=06/01/2026,1.2.3.4\r\n"
    "[Manufacturer]\r\n%Maker%=Korla,NTamd64\r\n"
    "[Korla.NTamd64]\r\n%Model% = QX.Install, USBPRINT\\KORLAQX, KORLAQX\r\n"
    "[QX.Install.NTamd64]\r\nCopyFiles=QX.Driver,QX.Monitor\r\nDriverFile=qxdr.dll\r\nDataFile=qxui.dll\r\n"
    "ConfigFile=qxui.dll\r\nLanguageMonitor=%Monitor%,qxlm.dll\r\n"
    "[QX.Driver]\r\nqxdr.dll\r\nqxui.dll\r\nqxres.dll\r\n"
    "[QX.Monitor]\r\nqxlm.dll\r\n"
    "[DestinationDirs]\r\nDefaultDestDir=66000\r\nQX.Monitor=11\r\n"
    "[SourceDisksFiles]\r\nqxdr.dll=1\r\nqxui.dll=1\r\nqxres.dll=1\r\nqxlm.dll=1\r\n"
    "[Strings]\r\nMaker=\"Korla\"\r\nModel=\"KORLA QX Series\"\r\nMonitor=\"KORLA QX Language Monitor\"\r\n";

struct PrinterSeen {
  std::u16string name, port, driver;
  bool operator==(const PrinterSeen&) const = default;
};

// The buffer has at least one byte so that data() is usable when no printer exists.
std::vector<PrinterSeen> Printers() {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed ? needed : 1);
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  std::vector<PrinterSeen> printers;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) printers.push_back({info[i].pPrinterName, info[i].pPortName, info[i].pDriverName});
  return printers;
}

class PrinterClassInstallerTest : public korla::testing::MachineTest {
 protected:
  // Writes the INF and four package files into the host folder behind C:\Package\Driver, each file
  // holding its own name. spec_ describes one USB printer, which stays unplugged until a test
  // plugs it in.
  void SetUp() override {
    const auto folder = machine_.Host(u"C:\\Package\\Driver");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "qx.inf", std::ios::binary) << kInfText;
    for (const char* file : {"qxdr.dll", "qxui.dll", "qxres.dll", "qxlm.dll"}) std::ofstream(folder / file) << file;
    spec_.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\1";
    spec_.printerInstanceId = kPrinterId;
    spec_.name = u"QX on USB";
  }

  // The model's driver must be registered, qxdr.dll and the dependent qxres.dll must sit in the
  // "3" subfolder of the driver folder, and qxlm.dll must sit in System32. A failed enumeration
  // counts as not installed.
  bool DriverInstalled() {
    const auto three = machine_.Host(std::u16string(machine::kDriverDir) + u"\\3");
    DWORD needed = 0, count = 0;
    std::vector<BYTE> buffer(4096);
    bool named = false;
    if (EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), 4096, &needed, &count))
      for (DWORD i = 0; i < count; ++i) named = named || text::View(reinterpret_cast<DRIVER_INFO_1W*>(buffer.data())[i].pName) == kModel;
    return named && std::filesystem::exists(three / "qxdr.dll") && std::filesystem::exists(three / "qxres.dll") &&
           std::filesystem::exists(machine_.Host(u"C:\\Windows\\System32\\qxlm.dll"));
  }

  // The device's configuration flags through SetupAPI, as setup reads and writes them; with `set`, ORed in first.
  static DWORD ConfigFlags(DWORD set = 0) {
    // The set holds only the printer instance, so its device is entry 0.
    HDEVINFO devices = SetupDiGetClassDevsW(nullptr, kPrinterId, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{sizeof device, {}, 0, 0};
    DWORD flags = 0;
    EXPECT_TRUE(SetupDiEnumDeviceInfo(devices, 0, &device));
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_CONFIGFLAGS, nullptr, reinterpret_cast<BYTE*>(&flags),
                                                  sizeof flags, nullptr));
    if (set) {
      flags |= set;
      EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyW(devices, &device, SPDRP_CONFIGFLAGS, reinterpret_cast<BYTE*>(&flags), sizeof flags));
    }
    SetupDiDestroyDeviceInfoList(devices);
    return flags;
  }
  // CONFIGFLAG_REINSTALL makes the device install at its next plug-in or re-enumeration, as the
  // tests below show.
  static void FlagForReinstall() { ConfigFlags(CONFIGFLAG_REINSTALL); }

  UsbPrinterSpec spec_;
};

// The update through newdev adds the model's driver, its language monitor and one printer named
// after the model on USB001.
TEST_F(PrinterClassInstallerTest, UpdatingTheDeviceAddsTheDriverAndAPrinterOnItsPort) {
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  BOOL reboot = TRUE;
  ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"USBPRINT\\KORLAQX", kInf, INSTALLFLAG_FORCE, &reboot)) << GetLastError();
  EXPECT_TRUE(DriverInstalled());
  EXPECT_EQ(Printers(), (std::vector<PrinterSeen>{{kModel, u"USB001", kModel}}));
  DWORD needed = 0, count = 0;
  std::vector<BYTE> monitors(4096);
  ASSERT_TRUE(EnumMonitorsW(nullptr, 1, monitors.data(), 4096, &needed, &count));
  bool monitor = false;
  for (DWORD i = 0; i < count; ++i)
    monitor = monitor || text::View(reinterpret_cast<MONITOR_INFO_1W*>(monitors.data())[i].pName) == u"KORLA QX Language Monitor";
  EXPECT_TRUE(monitor);
  // The driver carries the INF's version, which its files do not.
  std::vector<BYTE> drivers(4096);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 6, drivers.data(), 4096, &needed, &count));
  ASSERT_EQ(count, 1u);
  // The four 16-bit parts of 1.2.3.4.
  EXPECT_EQ(reinterpret_cast<DRIVER_INFO_6W*>(drivers.data())->dwlDriverVersion, 0x0001000200030004ull);

  // Updated again, the device keeps its one printer.
  ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"USBPRINT\\KORLAQX", kInf, INSTALLFLAG_FORCE, &reboot));
  // USB001 already has a printer, so the second update adds none.
  EXPECT_EQ(Printers().size(), 1u);
}

TEST_F(PrinterClassInstallerTest, TwoDevicesOfTheModelGetAPrinterEachTheSecondWithACopyNumber) {
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  UsbPrinterSpec second = spec_;
  second.usbInstanceId = u"USB\\VID_ABCD&PID_0001\\2";
  second.printerInstanceId = u"USBPRINT\\KORLAQX\\7&2&0&USB002";
  second.portNumber = 2;
  // The second device sits on USB002. A single update installs both devices, and the second
  // printer's name collides with the first, so it takes "(Copy 1)".
  ASSERT_TRUE(PlugUsbPrinter(second));
  ASSERT_TRUE(UpdateDriverForPlugAndPlayDevicesW(nullptr, u"USBPRINT\\KORLAQX", kInf, INSTALLFLAG_FORCE, nullptr));
  auto printers = Printers();
  // The printers are sorted by port so the check does not depend on enumeration order.
  std::sort(printers.begin(), printers.end(), [](const auto& a, const auto& b) { return a.port < b.port; });
  EXPECT_EQ(printers, (std::vector<PrinterSeen>{{kModel, u"USB001", kModel}, {std::u16string(kModel) + u" (Copy 1)", u"USB002", kModel}}));
}

TEST_F(PrinterClassInstallerTest, AFlaggedDeviceGetsTheStorePackageWhenPluggedOrReenumerated) {
  DriverPackage package;
  ASSERT_EQ(AddDriverPackage(kInf, &package), static_cast<DWORD>(ERROR_SUCCESS));
  // The package's files went into the store with it.
  std::filesystem::remove_all(machine_.Host(u"C:\\Package"));

  ASSERT_TRUE(PlugUsbPrinter(spec_));
  EXPECT_TRUE(Printers().empty()) << "not flagged: plug and play leaves it alone";
  FlagForReinstall();
  // Unplugging and plugging the flagged device installs it. Afterwards the flag is cleared and the
  // store's OEM INF is recorded as used by the device.
  ASSERT_TRUE(UnplugUsbPrinter(spec_));
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  EXPECT_TRUE(DriverInstalled());
  EXPECT_EQ(Printers(), (std::vector<PrinterSeen>{{kModel, u"USB001", kModel}}));
  EXPECT_EQ(ConfigFlags() & CONFIGFLAG_REINSTALL, 0u);
  EXPECT_EQ(DevicesUsingInf(package.oemInf), std::vector<std::u16string>{kPrinterId});

  // Flagged while present, it is installed again when re-enumerated.
  HANDLE printer = nullptr;
  std::u16string name = kModel;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &administer));
  // The printer is deleted so that a new one can appear only if re-enumeration installs again;
  // exactly one printer then shows that it did.
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  FlagForReinstall();
  DEVINST node = 0;
  ASSERT_EQ(CM_Locate_DevNodeW(&node, const_cast<WCHAR*>(kPrinterId), 0), CR_SUCCESS);
  ASSERT_EQ(CM_Reenumerate_DevNode(node, CM_REENUMERATE_NORMAL), CR_SUCCESS);
  EXPECT_EQ(Printers().size(), 1u);
}

TEST_F(PrinterClassInstallerTest, TheDriverPackageLibraryInstallsOnThePresentDeviceFromTheStore) {
  std::filesystem::create_directories(machine_.Host(u"C:\\Setup"));
  std::filesystem::copy_file(DIFX_MODULE, machine_.Host(u"C:\\Setup\\DIFxAPI.dll"));
  HMODULE difx = LoadLibraryW(u"C:\\Setup\\DIFxAPI.dll");
  ASSERT_NE(difx, nullptr);
  using Install = DriverPackageInstallFn;
  const auto install = reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(difx, "DriverPackageInstallW")));
  ASSERT_NE(install, nullptr);
  // No device is present yet, so the install reports ERROR_NO_SUCH_DEVINST. The package is still
  // stored, since it is later found through DriverPackages.
  EXPECT_EQ(install(kInf, 4, nullptr, nullptr), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  EXPECT_TRUE(Printers().empty());
  std::filesystem::remove_all(machine_.Host(u"C:\\Package"));  // the store's copy serves from now on
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  EXPECT_TRUE(Printers().empty()) << "not flagged: plugging it in installs nothing";
  // Installing from the store's INF path installs on the device that is now present.
  ASSERT_EQ(install(DriverPackages().at(0).storeInf.c_str(), 4, nullptr, nullptr), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(DriverInstalled());
  EXPECT_EQ(Printers(), (std::vector<PrinterSeen>{{kModel, u"USB001", kModel}}));
  FreeLibrary(difx);
}

TEST_F(PrinterClassInstallerTest, AFlaggedDeviceNoPackageNamesKeepsItsFlagAndGetsNoPrinter) {
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  FlagForReinstall();
  ASSERT_TRUE(UnplugUsbPrinter(spec_));
  ASSERT_TRUE(PlugUsbPrinter(spec_));
  EXPECT_TRUE(Printers().empty());
  // With no stored package for the device, the flag stays set and no printer is added.
  EXPECT_NE(ConfigFlags() & CONFIGFLAG_REINSTALL, 0u);
}

TEST_F(PrinterClassInstallerTest, APackageMissingAFileItListsIsNotStored) {
  std::filesystem::remove(machine_.Host(u"C:\\Package\\Driver\\qxres.dll"));
  DriverPackage package;
  // One listed file missing makes the whole package fail. Nothing is stored, and the file
  // repository is left empty or absent.
  EXPECT_EQ(AddDriverPackage(kInf, &package), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(DriverPackages().empty());
  const auto repository = machine_.Host(u"C:\\Windows\\System32\\DriverStore\\FileRepository");
  EXPECT_TRUE(!std::filesystem::exists(repository) || std::filesystem::is_empty(repository));
}

}  // namespace
