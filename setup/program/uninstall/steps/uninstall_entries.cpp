// What the installer wrote for each model outside the spooler: the
// uninstaller folder, the product keys, the Start-menu folder, the Uninstall
// entry and the scanner's class keys; then the device tree re-enumerated, the
// product folders left empty removed and the per-user key deleted.
#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/registry_key.h"
#include "setup/operations/registry_removal.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/shortcuts.h"
#include "setup/operations/system_operations.h"
#include "setup/program/shared/model_roads.h"
#include "setup/program/uninstall/steps/uninstall_steps.h"

namespace {

constexpr REGSAM kKeyAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr DWORD kNothingToDo = 3;
// Registry paths built here are cut to 127 characters.
constexpr std::size_t kKeyPathCapacity = 127;
constexpr std::size_t kFolderCapacity = 511;
constexpr LPCWSTR kUninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr LPCWSTR kShellFoldersKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// %s receives each control set in turn; the result is written into a 260-character buffer.
constexpr LPCWSTR kImageClassKey = u"SYSTEM\\%s\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr LPCWSTR kControlSets[] = {u"ControlSet001", u"ControlSet002", u"CurrentControlSet"};

void DeleteSubkeyOf(HKEY root, LPCWSTR parentPath, const std::u16string& name) {
  const setup::OpenedKey parent(root, parentPath, kKeyAccess);
  if (parent.get()) RegDeleteKeyW(parent.get(), name.c_str());
}

// The configured product folder name, cut to 259 characters.
std::u16string ProductFolderName() { return setup::ConfigText(setup::paths::kFolderDir).substr(0, 259); }

// The configured name as one folder level below a base: the first chain
// text, a single plain part after its backslash.
bool IsOneLevel(const std::u16string& name) {
  // Apart from IsDescendantText, no separator may follow the first character: "\\Product" passes,
  // "\\Product\\Sub" does not.
  return setup::IsDescendantText(name) && name.find_first_of(u"\\/", 1) == std::u16string::npos;
}

}  // namespace

void UninstallSteps::RemoveProductEntries() {
  setup::DeleteTreeBelow(setup::SystemFolder(), setup::JoinedFolderChain(), true);
  for (const ModelRecord& model : m_choice.models) {
    const std::u16string name(model.szName);
    // An unconfigured fax model gives an empty name, for which the two product-key steps return
    // kNothingToDo.
    std::u16string fax = setup::ConfigTextById(setup::paths::kFaxModel, name).substr(0, 1023);
    DeleteProductSubkeys(name);
    DeleteProductSubkeys(fax);
    RemoveStartMenuFolder(name);
    // DeleteProductKey removes nothing while a Printer subkey remains, so it must run after
    // DeleteProductSubkeys.
    DeleteProductKey(name);
    DeleteProductKey(fax);
    if (!name.empty()) DeleteSubkeyOf(HKEY_LOCAL_MACHINE, kUninstallKey, name);
    if (setup::IsMultiFunctionModel()) {
      for (LPCWSTR controlSet : kControlSets) {
        WCHAR classKey[260];
        wsprintfW(classKey, kImageClassKey, controlSet);
        setup::DeleteScannerRegistryKeys(classKey, name.c_str());
      }
    }
    fax.clear();
  }
  DEVINST root = 0;
  // The device tree is re-enumerated from its root before the empty folders are looked at.
  if (CM_Locate_DevNodeW(&root, nullptr, 0) == CR_SUCCESS) CM_Reenumerate_DevNode(root, 0);
  Sleep(3000);
  // Needs m_startMenuBase, which RemoveStartMenuFolder sets inside the loop; with no models it
  // stays as before and an empty base is skipped.
  RemoveEmptyProductFolders();
  DeleteUserProductKey();
}

DWORD UninstallSteps::DeleteProductSubkeys(const std::u16string& name) {
  if (name.empty()) return kNothingToDo;
  if (Is64BitWindows() && setup::IsMultiFunctionModel()) DeleteSubkeyOf(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Wow6432Node", name);
  const std::u16string path = (u"Software\\" + name).substr(0, kKeyPathCapacity);
  const setup::OpenedKey product(HKEY_LOCAL_MACHINE, path, kKeyAccess);
  if (!product.get()) return kNothingToDo;
  // Each of the three names is removed both as a subkey and as a value; absent ones fail without
  // effect.
  for (LPCWSTR part : {u"Printer", u"Scanner", u"Scantool"}) {
    RegDeleteKeyW(product.get(), part);
    RegDeleteValueW(product.get(), part);
  }
  return 0;
}

DWORD UninstallSteps::RemoveStartMenuFolder(const std::u16string& modelName) {
  const std::u16string windows = setup::WindowsFolder().substr(0, 1023);
  const std::u16string folderName = ProductFolderName();
  const setup::OpenedKey shellFolders(HKEY_LOCAL_MACHINE, kShellFoldersKey, KEY_QUERY_VALUE);
  // Every path returns 1, whether or not anything was deleted.
  if (!shellFolders.get()) return 1;
  WCHAR programs[128] = {};
  // One WCHAR is held back and the buffer is zeroed, so the value read always ends in a
  // terminator.
  DWORD size = sizeof programs - sizeof(WCHAR);
  if (RegQueryValueExW(shellFolders.get(), u"Common Programs", nullptr, nullptr, reinterpret_cast<BYTE*>(programs), &size) != ERROR_SUCCESS)
    return 1;
  // The base is recorded even when a name is empty, so that RemoveEmptyProductFolders can use it.
  m_startMenuBase = setup::StartMenuBase(windows, programs).substr(0, kFolderCapacity);
  if (folderName.empty() || modelName.empty()) return 1;
  // The folder of the model inside the product's Start-menu folder, only
  // when both names are single plain folder levels.
  const std::u16string model = u"\\" + modelName;
  // With folder "\\Product" and model "M1", the tree "\\Product\\M1" is removed below the
  // Start-menu base.
  if (!IsOneLevel(folderName) || !IsOneLevel(model)) return 1;
  setup::DeleteTreeBelow(m_startMenuBase, folderName + model, false);
  return 1;
}

DWORD UninstallSteps::DeleteProductKey(const std::u16string& name) {
  if (name.empty()) return kNothingToDo;
  const std::u16string printerKey = (u"Software\\" + name + u"\\Printer").substr(0, kKeyPathCapacity);
  // A key that still has its Printer subkey is kept.
  if (setup::OpenedKey(HKEY_LOCAL_MACHINE, printerKey, kKeyAccess).get()) return kNothingToDo;
  const setup::OpenedKey software(HKEY_LOCAL_MACHINE, u"Software", kKeyAccess);
  if (!software.get()) return kNothingToDo;
  RegDeleteKeyW(software.get(), name.c_str());
  return 0;
}

void UninstallSteps::RemoveEmptyProductFolders() {
  const std::u16string folderName = ProductFolderName();
  if (!IsOneLevel(folderName)) return;
  for (const std::u16string& base : {m_startMenuBase, setup::WindowsFolder(), setup::SystemFolder()}) {
    if (base.empty()) continue;
    const std::u16string path = base + folderName;
    // A folder is removed only when it is empty, the path fits 511 characters and
    // IsRemovableFolder allows it.
    if (path.size() <= kFolderCapacity && PathIsDirectoryEmptyW(path.c_str()) && setup::IsRemovableFolder(path)) RemoveDirectoryW(path.c_str());
  }
}
