// What a machine keeps after the uninstaller's Remove all, as a snapshot of
// the machine names it, and the comparison of a snapshot's difference with
// such a list, for the tests that undo an install road.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>

#include "platform/testing/machine_snapshot.h"

namespace setup::testing {

using Items = std::set<std::string>;

inline constexpr char kPrinterClassKey[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}";
inline constexpr char kPrinterDeviceFlags[] = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001\\=ConfigFlags ";

// What stays after every road and Remove all, each item as the snapshot
// names it, its beginning where the entry ends with the blank before a
// digest or a time, or where it ends with '*'.
inline const Items kCommonRemains = {
    // The help file setup copies into the driver directory: it is none of the
    // driver's files, which the driver removal deletes, and no removal step names it.
    "file c/Windows/System32/spool/drivers/x64/3/KVT30enus.chm ",
    // The uninstaller's folders: the folder removal ran while the uninstaller's
    // program was in them, and the batch that deletes the program once it has
    // ended deletes the program file alone.
    "folder c/Windows/System32/KORLA",
    "folder c/Windows/System32/KORLA/KVT30",
    "folder c/Windows/System32/KORLA/KVT30/Uninstall",
    // The parent of the 32-bit registry copy.
    "key HKLM\\Software\\Wow6432Node",
    // The parent of the Uninstall entry, which the install made.
    "key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    // The default-printer setting's key, its value gone with the printer.
    "key HKU\\User\\Software\\Microsoft\\Windows NT",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion",
    "key HKU\\User\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    // The spooler's keys, made as the install first used it, and its service
    // record, made as the install restarted it.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status",
    "service Spooler",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=CurrentState 2",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\Spooler\\Status\\=Since ",
};

// The status monitor's data file, where it ran: in the common application-data
// folder, which no removal step visits (they take the product's folders under
// the roaming application data, Program Files, Windows and System32).
inline const Items kStatusMonitorData = {
    "folder c/ProgramData/KORLA",
    "folder c/ProgramData/KORLA/KVT30",
    "file c/ProgramData/KORLA/KVT30/Wardlet.dat ",
};

// The printer class key plug and play made as the printer device on USB was
// bound, which the class-key removal leaves.
inline const Items kPrinterDeviceClassKey = {
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class",
    std::string("key ") + kPrinterClassKey,
    std::string("key ") + kPrinterClassKey + "\\0000",
    std::string("value ") + kPrinterClassKey + "\\0000\\=InfPath \"oem*",
    std::string("value ") + kPrinterClassKey + "\\0000\\=MatchingDeviceId \"USBPRINT\\KORLAQX-T7730N\"",
};

// The 32-bit registry copy, which only a multifunction model's removal takes.
inline const Items kPrinterOnlyRegistryCopy = {
    "key HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Language \"English\"",
    "value HKLM\\Software\\Wow6432Node\\KORLA QX-T7730N Series\\=Suffix \"enus\"",
};

// The printer device stays plugged in, flagged for reinstallation.
inline const Items kPrinterDeviceFlagged = {std::string("value ") + kPrinterDeviceFlags + "32"};
inline const Items kPrinterDeviceUnflagged = {std::string("value ") + kPrinterDeviceFlags + "0"};

// The printer device's binding to the driver plug and play gave it, where no
// driver package took the binding with it.
inline const Items kPrinterDeviceBound = {
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N\\7&1&0&USB001\\=Driver "
    "\"{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000\""};

// The driver store's folders and keys, made by the first package put in it,
// left empty as the removal took the packages out.
inline const Items kEmptiedDriverStore = {
    "folder c/Windows/System32/DriverStore",
    "folder c/Windows/System32/DriverStore/FileRepository",
    "key HKLM\\SYSTEM\\DriverDatabase",
    "key HKLM\\SYSTEM\\DriverDatabase\\DriverPackages",
};

// On Windows 8 and later the removal uninstalls the product's USB device
// itself, with its interface.
inline const Items kUninstalledUsbDevice = {
    "device USB\\VID_ABCD&PID_0001\\5&1",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001\\5&1*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001\\5&1\\=*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001#5&1#*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001#5&1#*",
};

// A multifunction model's removal deletes its USB print devices (printer and
// fax) and its scanner interface.
inline const Items kDeletedMultifunctionDevices = {
    "device USBPRINT\\KORLAQX-T7730N*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\KORLAQX-T7730N*",
    "device USB\\VID_ABCD&PID_0001&MI_01\\5&1&0001",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001&MI_01*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001&MI_01*",
};

// What a multifunction model's removal leaves besides.
inline const Items kMultifunctionRemains = {
    // The TWAIN folders, emptied of the data source's files.
    "folder c/Windows/twain_32",
    "folder c/Windows/twain_32/KORLA",
    "folder c/Windows/twain_32/KORLA/KVT30",
    // The scanner's class key, as plug and play bound it; the class-key
    // removal does not take it.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000\\=InfPath \"oem*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000\\=MatchingDeviceId "
    "\"USB\\VID_ABCD&PID_0001&MI_01\"",
    // The still-image service's record, made as the removal stopped and
    // started it again.
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status",
    "service stisvc",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status\\=CurrentState 2",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Services\\stisvc\\Status\\=Since ",
};

// The fax printer's class key, as plug and play bound its device on USB.
inline const Items kFaxDeviceClassKey = {
    std::string("key ") + kPrinterClassKey + "\\0001",
    std::string("value ") + kPrinterClassKey + "\\0001\\=InfPath \"oem*",
    std::string("value ") + kPrinterClassKey + "\\0001\\=MatchingDeviceId \"USBPRINT\\KORLAQX-T7730N_Fax\"",
};

// The print processor a network install adds, which no removal takes.
inline const Items kPrintProcessor = {
    "file c/Windows/System32/spool/prtprocs/x64/KVT30pp.dll ",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors\\KORLA QX Print Processor",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors\\KORLA QX Print "
    "Processor\\=Driver \"KVT30pp.dll\"",
    "processor KORLA QX Print Processor",
};

// The parents of the spooler's and services' keys, where no device had made
// them before the install.
inline const Items kSystemKeyParents = {
    "key HKLM\\SYSTEM",
    "key HKLM\\SYSTEM\\CurrentControlSet",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control",
};

// A port of the Standard TCP/IP monitor, which the removal leaves.
inline Items StandardTcpPort(const std::string& port) {
  const std::string key = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port";
  return {"port " + port, "key " + key, "key " + key + "\\Ports", "key " + key + "\\Ports\\" + port,
          "value " + key + "\\Ports\\" + port + "\\=*"};
}

// The web-server package of a multifunction model, which the removal leaves
// installed (its INF copy `oem`), in the driver store it made.
inline Items WebServerInfCopy(const std::string& oem) {
  return {"file c/Windows/INF/" + oem + ".inf ", "file c/Windows/INF/" + oem + ".PNF "};
}
// Where the web-server device on USB was given the package: the package in
// the store, and the device's class key.
inline Items WebServerPackageInStore(const std::string& oem) {
  const std::string classKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{36FC9E60-C465-11CF-8056-444553540000}";
  return {"package kvt30ews.inf_amd64_*",
          "oem-inf " + oem + ".inf",
          "folder c/Windows/System32/DriverStore/FileRepository/kvt30ews.inf_amd64_*",
          "file c/Windows/System32/DriverStore/FileRepository/kvt30ews.inf_amd64_*",
          "key HKLM\\SYSTEM\\DriverDatabase\\DriverPackages\\kvt30ews.inf_amd64_*",
          "value HKLM\\SYSTEM\\DriverDatabase\\DriverPackages\\kvt30ews.inf_amd64_*",
          "key " + classKey,
          "key " + classKey + "\\0000",
          "value " + classKey + "\\0000\\=InfPath \"" + oem + ".inf\"",
          "value " + classKey + "\\0000\\=MatchingDeviceId \"USB\\VID_ABCD&PID_0001&MI_03\""};
}

// On Windows 8 and later the removal uninstalls every USB device whose id
// begins with the model's USB id: a multifunction printer's composite device
// with all its functions, and the fax function's port.
inline const Items kUninstalledMultifunctionUsbDevices = {
    "device USB\\VID_ABCD&PID_0001*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_ABCD&PID_0001*",
    "key HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001*",
    "value HKLM\\SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\\##?#usb#vid_abcd&pid_0001*",
    "port USB002",
};

inline Items Joined(std::initializer_list<Items> parts) {
  Items all;
  for (const Items& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Whether an entry names an item: the whole item, or its beginning when the
// entry ends with the blank before a digest or a time, or with '*'.
inline bool Names(const std::string& entry, const std::string& item) {
  if (entry.ends_with('*')) return item.starts_with(std::string_view(entry).substr(0, entry.size() - 1));
  return item == entry || (entry.ends_with(' ') && item.starts_with(entry));
}

// The items that no entry of `expected` names, and the entries that name
// no item: a change either way shows.
inline Items Unexpected(const Items& items, const Items& expected) {
  Items out;
  for (const std::string& item : items)
    if (std::none_of(expected.begin(), expected.end(), [&](const std::string& e) { return Names(e, item); })) out.insert(item);
  for (const std::string& e : expected)
    if (std::none_of(items.begin(), items.end(), [&](const std::string& item) { return Names(e, item); }))
      out.insert("(not there) " + e);
  return out;
}

inline std::string Lines(const Items& items) {
  std::string out;
  for (const std::string& item : items) out += "\n  " + item;
  return out;
}

// What `before` lost and gained by `after`, each against what it should be;
// empty when the machine changed only as named.
inline Items UnexpectedChanges(const korla::testing::MachineSnapshot& before, const korla::testing::MachineSnapshot& after,
                               const Items& gone, const Items& remains) {
  Items unexpected;
  for (const std::string& item : Unexpected(korla::testing::Missing(before, after), gone)) unexpected.insert("lost: " + item);
  for (const std::string& item : Unexpected(korla::testing::Missing(after, before), remains)) unexpected.insert("added: " + item);
  return unexpected;
}

}  // namespace setup::testing
