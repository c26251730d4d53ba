// Arbitrary bytes as SetupCFG.xml, every path of the file asked through the
// getter that reads it.
#include <cstddef>
#include <cstdint>

#include "setup/operations/config_paths.h"
#include "setup/operations/setup_config.h"

namespace {

using namespace setup::paths;

// Includes the bare root name, which the guard refuses, and "/", which the guard lets through to
// the document itself.
constexpr LPCWSTR kTexts[] = {kHeadingLine, kMultiFuncType, kModelInfo, kCallWifi, kLanguageMonitor, kTcpMonitor, kPrintProcessor,
                              kDependentFiles, kFaxDependentFiles, kNetType, kFaxModel, kFolderDir, kUninstallerName,
                              kUninstallerExe, kIconName, kWifiExe, kAppExe, kPushExe, kPushMonitor, kMonitorKey, kApRegDll,
                              kUiDat, kFaxDat, kTwainMutex, kIconFile, kPrinterInfData, kFaxInfData, u"SERTUP_INFO", u"/"};
// Each of these is asked with two keys.
constexpr LPCWSTR kKeyed[] = {kSetupDll, kUninstallDll, kSuffixName, kManual, kLicence, kKeyType, kInfInPackage, kScannerInf,
                              kScannerHardwareId, kFaxHardwareId, kEwsHardwareId, kFaxModel, kDeviceFlag, kNormalDll, kNetMdl,
                              kHelpFile, kScannerElement};
constexpr LPCWSTR kLists[] = {kModelInfo, kUninstallDll, kInfInPackage, kScannerInf, kScannerHardwareId, kFaxModel, kDeviceFlag,
                              kUsbInfo, kFolderDir, kSourceFolders, kCatalogueFiles, kHelpFile, kStopProcess, kScannerOem, kStoreXp};
constexpr LPCWSTR kSelections[] = {u"SERTUP_INFO/COPYFILES/XPSTYLE/Common", u"SERTUP_INFO/COPYFILES/XPSTYLE/x64",
                                   u"SERTUP_INFO/COPYFILES/W7STYLE/Common", u"SERTUP_INFO/COPYFILES/W7STYLE/x64",
                                   kProgramDestinations, kTwainSourceFile};
constexpr LPCWSTR kValueSelections[] = {kHardwareInfo, kCopySourceFile, kProgramSourceFile, kTwainDestination};

}  // namespace

// The input is parsed with LoadSetupConfig's options but not through it, because LoadSetupConfig
// reads a file and ends the process on failure. Input that does not parse stops here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_SetupConfig.reset();
  if (!g_SetupConfig.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto)) return 0;
  // Every text path is read into this 1024-character buffer, so long texts are cut just as in
  // setup.
  WCHAR text[1024];
  ConfigList list;
  for (LPCWSTR path : kTexts) GetConfigText(path, text);
  for (LPCWSTR path : kKeyed) {
    GetConfigTextById(path, u"English", text);
    GetConfigTextById(path, u"KORLA QX-T7730N Series", text);
  }
  // Lists read the attribute "ID"; the one list is reused for every path.
  for (LPCWSTR path : kLists) GetConfigList(path, "ID", list);
  for (LPCWSTR path : kSelections) SelectConfigList(path, "ID", list);
  // The model name serves as the value each selected element's attributes are compared with.
  for (LPCWSTR path : kValueSelections) SelectConfigListByValue(path, u"KORLA QX-T7730N Series", list);
  // Drives the copies into the globals as well.
  ReadHeadingLine();
  ReadMultiFuncType();
  return 0;
}
