// The uninstall thread's work: removing one printer, or the whole product in
// its fixed order (processes, driver packages, printers and drivers, INFs,
// scanner and fax parts, files, folders, keys, device flags), reporting its
// progress in percent as it goes.
#pragma once

#include <functional>
#include <string>

#include "platform/devices/difx/difxapi.h"
#include "setup/program/shared/model_list.h"

// What the list page chose; fixed before the thread starts.
struct UninstallChoice {
  int bRemoveAll = 1;
  std::u16string printerName;
  int sameDriverCount = 0;
  std::u16string driverName;
  ModelList models;
};


class UninstallSteps {
 public:
  using Progress = std::function<void(int percent)>;
  UninstallSteps(UninstallChoice choice, Progress progress);

  // The road the choice names: RemoveAllPrinters or RemoveOnePrinter.
  void Run();
  int RemoveAllPrinters();
  int RemoveOnePrinter(const std::u16string& printerName, int sameDriverCount, const std::u16string& driverName);
  int RunFullRemoval();

  // Driver packages through the package's DIFx library, which the full
  // removal loads once for the three.
  void UninstallPrinterPackages();
  void UninstallFaxPackage();
  void UninstallScannerPackages();

  // Clean-up of keys, data files, program files and device flags.
  void DeleteDriverVersionKeys();
  void DeletePrinterKeys();
  DWORD DeleteUserProductKey();
  DWORD DeletePushScanRunValue();
  DWORD DeleteUiDataFile();
  DWORD DeleteFaxDataFile();
  void DeleteProgramFiles();
  void FlagModelDevicesForReinstall();

  // The product's entries outside the spooler.
  void RemoveProductEntries();
  DWORD DeleteProductSubkeys(const std::u16string& name);
  DWORD RemoveStartMenuFolder(const std::u16string& modelName);
  DWORD DeleteProductKey(const std::u16string& name);
  void RemoveEmptyProductFolders();

 private:
  void RemovePrintersOfModels();
  // Runs "rundll32.exe printui.dll,PrintUIEntry /dl /n NAME" and waits for it.
  void RunPrinterRemovalCommand(const std::u16string& printerName);
  // Loads the DIFx library of the product folder; false when it or an entry point is missing.
  HMODULE LoadDifx();
  // Uninstalls one package by its INF path; `prefix` starts its debugger lines.
  void UninstallPackage(const std::u16string& infPath, std::u16string_view prefix);

  UninstallChoice m_choice;
  Progress m_progress;
  DriverPackageGetPathFn m_pDriverPackageGetPathW = nullptr;
  DriverPackageUninstallFn m_pDriverPackageUninstallW = nullptr;
  std::u16string m_startMenuBase;
};
