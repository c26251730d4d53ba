// Where SetupCFG.xml keeps each value setup reads. Keyed values are read
// with GetConfigTextById, lists with GetConfigList, SelectConfigList or
// SelectConfigListByValue; the copy lists put the copy style and the group
// list's name after kCopyFiles.
#pragma once

#include "platform/kernel/types.h"

namespace setup::paths {

// Identification and user interface.
inline constexpr LPCWSTR kHeadingLine = u"/SERTUP_INFO/Headingline/Content";
inline constexpr LPCWSTR kMultiFuncType = u"/SERTUP_INFO/MultiFunc/Type";
// In the test configuration each Model_Info carries a type attribute. Its text, a model name, is
// the ID under which the DEVICEFLAG, SCANNERMENT and TwainFile entries are keyed.
inline constexpr LPCWSTR kModelInfo = u"/SERTUP_INFO/MODEL/Model_Info";
inline constexpr LPCWSTR kSetupDll = u"/SERTUP_INFO/DLL_SETUP/source_dll";
inline constexpr LPCWSTR kUninstallDll = u"/SERTUP_INFO/DLL_UNSETUP/source_dll";
inline constexpr LPCWSTR kSuffixName = u"/SERTUP_INFO/SUFFIX/suffixName";
inline constexpr LPCWSTR kManual = u"/SERTUP_INFO/MANUAL/source_doc";
inline constexpr LPCWSTR kLicence = u"/SERTUP_INFO/LICENCE/source_txt";
inline constexpr LPCWSTR kCallWifi = u"/SERTUP_INFO/CALLWIFI/CallInfo";
inline constexpr LPCWSTR kKeyType = u"/SERTUP_INFO/KEYTYPE/Typename";

// Drivers, monitors and devices.
inline constexpr LPCWSTR kInfInPackage = u"/SERTUP_INFO/INF/Infinpackage";
inline constexpr LPCWSTR kScannerInf = u"/SERTUP_INFO/SCINF/InfPath";
inline constexpr LPCWSTR kHardwareInfo = u"/SERTUP_INFO/Hardware/Hardware_Info";
// The text is a whole hardware ID, with & written as &amp; in the XML. In the tests, DeleteDevices
// removes the device with that ID and not a sibling whose ID differs only in its interface number.
inline constexpr LPCWSTR kScannerHardwareId = u"/SERTUP_INFO/ScannerHID/ScannerInfo";
inline constexpr LPCWSTR kFaxHardwareId = u"/SERTUP_INFO/FaxHID/FaxInfo";
inline constexpr LPCWSTR kEwsHardwareId = u"/SERTUP_INFO/EWSHID/EWSHIDINFO";
inline constexpr LPCWSTR kFaxModel = u"/SERTUP_INFO/FaxName/FaxModel";
// Each Flag's ID is a model name and its text a device instance-ID prefix. In the tests, a bare
// enumerator text selects no device.
inline constexpr LPCWSTR kDeviceFlag = u"/SERTUP_INFO/DEVICEFLAG/Flag";
inline constexpr LPCWSTR kNormalDll = u"/SERTUP_INFO/DLL_NORMAL/source_dll";
inline constexpr LPCWSTR kLanguageMonitor = u"/SERTUP_INFO/PONEMENT/lmmonitor";
inline constexpr LPCWSTR kTcpMonitor = u"/SERTUP_INFO/PONEMENT/tcpmonitor";
inline constexpr LPCWSTR kPrintProcessor = u"/SERTUP_INFO/PONEMENT/processor";
inline constexpr LPCWSTR kDependentFiles = u"/SERTUP_INFO/PONEMENT/depfiles";
inline constexpr LPCWSTR kFaxDependentFiles = u"/SERTUP_INFO/PONEMENT/faxdepfile";
inline constexpr LPCWSTR kUsbInfo = u"/SERTUP_INFO/USB/USB_Info";
inline constexpr LPCWSTR kNetType = u"/SERTUP_INFO/NETPLATFORM/Nettype";
inline constexpr LPCWSTR kNetMdl = u"/SERTUP_INFO/NETMDL/MDL";

// Files, folders and programs.
inline constexpr LPCWSTR kFolderDir = u"/SERTUP_INFO/CreateFolder/Folder/Dir";
inline constexpr LPCWSTR kUninstallerName = u"/SERTUP_INFO/CreateFolder/uisname";
inline constexpr LPCWSTR kUninstallerExe = u"/SERTUP_INFO/CreateFolder/uisexe";
inline constexpr LPCWSTR kIconName = u"/SERTUP_INFO/CreateFolder/iconname";
inline constexpr LPCWSTR kWifiExe = u"/SERTUP_INFO/CreateFolder/wifiexe";
inline constexpr LPCWSTR kAppExe = u"/SERTUP_INFO/CreateFolder/appexe";
inline constexpr LPCWSTR kPushExe = u"/SERTUP_INFO/CreateFolder/pushexe";
inline constexpr LPCWSTR kPushMonitor = u"/SERTUP_INFO/CreateFolder/pushmonitor";
inline constexpr LPCWSTR kMonitorKey = u"/SERTUP_INFO/CreateFolder/monitorkey";
inline constexpr LPCWSTR kApRegDll = u"/SERTUP_INFO/CreateFolder/apregdll";
inline constexpr LPCWSTR kUiDat = u"/SERTUP_INFO/CreateFolder/uidat";
inline constexpr LPCWSTR kFaxDat = u"/SERTUP_INFO/CreateFolder/faxdat";
inline constexpr LPCWSTR kTwainMutex = u"/SERTUP_INFO/CreateFolder/TwainMutex";
inline constexpr LPCWSTR kSourceFolders = u"/SERTUP_INFO/FOLDER/sourcefolder2temp";
inline constexpr LPCWSTR kCatalogueFiles = u"/SERTUP_INFO/CAT/catfile";
inline constexpr LPCWSTR kHelpFile = u"/SERTUP_INFO/PRTCHMFILE/source_chm";
inline constexpr LPCWSTR kIconFile = u"/SERTUP_INFO/ICON/iconfile";
// This path is relative, with no leading slash. ForEachCopiedFile appends a copy style and a group
// kind: "/W7STYLE" and "/x64" give "SERTUP_INFO/COPYFILES/W7STYLE/x64". It appends "/sourcefile"
// for the source list.
inline constexpr LPCWSTR kCopyFiles = u"SERTUP_INFO/COPYFILES";
// These are the two group kinds that go after the copy style. Each group element's ID attribute
// picks the sourcefile entries that have the same ID.
inline constexpr LPCWSTR kCommonGroups = u"/Common";
inline constexpr LPCWSTR kX64Groups = u"/x64";
// This is the same string ForEachCopiedFile builds from kCopyFiles and "/sourcefile".
inline constexpr LPCWSTR kCopySourceFile = u"SERTUP_INFO/COPYFILES/sourcefile";
inline constexpr LPCWSTR kProgramDestinations = u"/SERTUP_INFO/Program/Dst/x64";
inline constexpr LPCWSTR kProgramSourceFile = u"/SERTUP_INFO/Program/sourcefile";
// DeleteTwainFiles reads this list and kTwainSourceFile by the same literal texts. Each
// destination is joined to the system drive and a source's file name with no separator added, so a
// destination ends with a backslash.
inline constexpr LPCWSTR kTwainDestination = u"SERTUP_INFO/TwainFile/DstName";
inline constexpr LPCWSTR kTwainSourceFile = u"SERTUP_INFO/TwainFile/sourcefile";

// Removal only.
inline constexpr LPCWSTR kStopProcess = u"/SERTUP_INFO/STOPPROCESS/files";
inline constexpr LPCWSTR kPrinterInfData = u"/SERTUP_INFO/InfInfo/Inf_Data";
inline constexpr LPCWSTR kFaxInfData = u"/SERTUP_INFO/FaxInfData/Inf_Data";
inline constexpr LPCWSTR kScannerOem = u"/SERTUP_INFO/ScannerOem/oem_data";
inline constexpr LPCWSTR kStoreXp = u"/SERTUP_INFO/STOREXP/Store_Info";
// Each Element's ID is a model name, and its text is the DriverDesc of the scanner class subkeys
// that DeleteScannerRegistryKeys removes for that model.
inline constexpr LPCWSTR kScannerElement = u"/SERTUP_INFO/SCANNERMENT/Element";

}  // namespace setup::paths
