// The configured removals: devices by flag and scanner texts, class and
// product keys, the product folder in every profile, copied and TWAIN files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/devices/device_tree.h"
#include "platform/devices/usb_printer.h"
#include "platform/kernel/text.h"
#include "setup/operations/configured_file_removal.h"
#include "setup/operations/device_operations.h"
#include "setup/operations/package_fixture.h"
#include "setup/operations/registry_removal.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using korla::devices::DeviceExists;

// Holds every list the tests read: two models; three device flags (a full prefix, a bare
// enumerator and an empty text); one scanner ID and element; the two-folder chain; a COPYFILES
// style with one Common and one x64 group, whose IDs pick their source files; and two TWAIN
// destinations sharing one source.
constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<SERTUP_INFO>
  <MODEL>
    <Model_Info type="3">QX-T7730N Series</Model_Info>
    <Model_Info type="4">QX-T7730N Series Fax</Model_Info>
  </MODEL>
  <DEVICEFLAG>
    <Flag ID="QX-T7730N Series">USBPRINT\KORLAQX-T7730N</Flag>
    <Flag ID="Bare">USBPRINT</Flag>
    <Flag ID="Empty"></Flag>
  </DEVICEFLAG>
  <ScannerHID><ScannerInfo ID="S">USB\VID_ABCD&amp;PID_0001&amp;MI_00</ScannerInfo></ScannerHID>
  <SCANNERMENT><Element ID="QX-T7730N Series">QX-T7730N Scanner</Element></SCANNERMENT>
  <CreateFolder><Folder><Dir>\KORLA</Dir><Dir>\KVT30</Dir></Folder></CreateFolder>
  <COPYFILES>
    <W7STYLE>
      <Common ID="DRV">\Windows\System32\spool\drivers\x64\3</Common>
      <x64 ID="MON">\Windows\System32</x64>
    </W7STYLE>
    <sourcefile ID="DRV">Driver\one.dll</sourcefile>
    <sourcefile ID="DRV">two.dll</sourcefile>
    <sourcefile ID="MON">Driver\KVT30lm.dll</sourcefile>
  </COPYFILES>
  <TwainFile>
    <DstName ID="QX-T7730N Series">\Windows\twain_32\KORLA\</DstName>
    <DstName ID="Other">\Windows\twain_64\</DstName>
    <sourcefile>Twain\ds.ds</sourcefile>
  </TwainFile>
</SERTUP_INFO>)";

class ConfiguredRemovalTest : public testing::PackageTest {
 protected:
  // Each test starts from kConfig, and tests that need another configuration call LoadConfig
  // again.
  void SetUp() override { LoadConfig(kConfig); }
  // Creates the key below HKEY_LOCAL_MACHINE. When a name is given, it writes the value with its
  // terminator, (size + 1) * 2 bytes, so value must then be non-null.
  void Key(const std::u16string& path, const char16_t* name = nullptr, const char16_t* value = nullptr, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (name) {
      const std::u16string text = value;
      RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
    }
    RegCloseKey(key);
  }
  // True only when the key opens for reading.
  bool KeyExists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // Adds a device node with the given instance ID and setup class to the test machine's device
  // tree.
  void Plug(const std::u16string& id, const GUID& cls) {
    korla::devices::DeviceNode node;
    node.instanceId = id;
    node.classGuid = cls;
    ASSERT_TRUE(korla::devices::PlugDevice(node));
  }
};

TEST_F(ConfiguredRemovalTest, DevicesGoByTheirFlagAndScannerTexts) {
  // Plugs two printers, only one matching the configured flag, plus an image device with the
  // configured scanner ID and a USB sibling on another interface.
  Plug(u"USBPRINT\\KORLAQX-T7730N\\7&1", GUID_DEVCLASS_PRINTER);
  Plug(u"USBPRINT\\OTHER\\7&2", GUID_DEVCLASS_PRINTER);
  Plug(u"USB\\VID_ABCD&PID_0001&MI_00\\6&1", GUID_DEVCLASS_IMAGE);
  Plug(u"USB\\VID_ABCD&PID_0001&MI_01\\6&2", GUID_DEVCLASS_USB);
  // These codes are the ones the test pins: 2 for a model with no flag and for an empty flag, and
  // 0 for the bare "USBPRINT" flag, which leaves the other printer in place.
  EXPECT_EQ(DeleteUsbPrintDevices(u"No Such Model"), 2u);
  EXPECT_EQ(DeleteUsbPrintDevices(u"Empty"), 2u);
  EXPECT_EQ(DeleteUsbPrintDevices(u"Bare"), 0u);  // a bare enumerator selects nothing
  EXPECT_TRUE(DeviceExists(u"USBPRINT\\OTHER\\7&2"));
  // After the call with an empty name, the device under the configured prefix is gone and the
  // other printer stays.
  EXPECT_EQ(DeleteUsbPrintDevices(u""), 0u);
  EXPECT_FALSE(DeviceExists(u"USBPRINT\\KORLAQX-T7730N\\7&1"));
  EXPECT_TRUE(DeviceExists(u"USBPRINT\\OTHER\\7&2"));
  // The scanner ID matches whole, so the MI_00 device goes and the MI_01 sibling stays.
  EXPECT_EQ(DeleteDevices(), 0u);
  EXPECT_FALSE(DeviceExists(u"USB\\VID_ABCD&PID_0001&MI_00\\6&1"));
  EXPECT_TRUE(DeviceExists(u"USB\\VID_ABCD&PID_0001&MI_01\\6&2"));
}

TEST_F(ConfiguredRemovalTest, ClassAndScannerKeysOfTheConfiguredModels) {
  const std::u16string printers = kPrinterClassKey;
  const std::u16string scanners = u"SYSTEM\\ControlSet001\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
  // The subkey whose DriverDesc is a configured model name goes. "Another" is no configured model,
  // so it stays.
  Key(printers + u"\\0000", u"DriverDesc", u"QX-T7730N Series Fax");
  Key(printers + u"\\0001", u"DriverDesc", u"Another");
  Key(scanners + u"\\0000", u"DriverDesc", u"QX-T7730N Scanner");
  EXPECT_EQ(DeletePrinterClassKeys(), 0u);
  EXPECT_FALSE(KeyExists(printers + u"\\0000"));
  EXPECT_TRUE(KeyExists(printers + u"\\0001"));
  // A model with no SCANNERMENT element removes nothing. The configured model removes the subkey
  // whose DriverDesc is its element text.
  DeleteScannerRegistryKeys(scanners.c_str(), u"Model Without Scanner");
  EXPECT_TRUE(KeyExists(scanners + u"\\0000"));
  DeleteScannerRegistryKeys(scanners.c_str(), u"QX-T7730N Series");
  EXPECT_FALSE(KeyExists(scanners + u"\\0000"));
}

TEST_F(ConfiguredRemovalTest, ProductKeyAndBrandKey) {
  const std::u16string base = u"SOFTWARE\\Wow6432Node";
  // A product key under the brand key, with a sibling product beside it.
  Key(base + u"\\KORLA\\KVT30", u"Language", u"English");
  Key(base + u"\\KORLA\\Other Product");
  // The product key goes, and the brand key stays while another product holds it.
  EXPECT_EQ(DeleteProductRegistryKeys(base.c_str()), 0u);
  EXPECT_FALSE(KeyExists(base + u"\\KORLA\\KVT30"));
  EXPECT_TRUE(KeyExists(base + u"\\KORLA\\Other Product"));  // the brand stays for it
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, (base + u"\\KORLA\\Other Product").c_str()), ERROR_SUCCESS);
  Key(base + u"\\KORLA\\KVT30");
  // With the sibling gone, the brand key goes too, but the base above it stays.
  EXPECT_EQ(DeleteProductRegistryKeys(base.c_str()), 0u);
  EXPECT_FALSE(KeyExists(base + u"\\KORLA"));
  EXPECT_TRUE(KeyExists(base));
  EXPECT_EQ(DeleteProductRegistryKeys(base.c_str()), 3u);  // no brand key any more
}

TEST_F(ConfiguredRemovalTest, EveryProfileLosesTheProductFolderFromItsOwnPath) {
  const std::u16string list = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
  const struct {
    const char16_t* sid;
    const char16_t* profile;
  } profiles[] = {
      {u"S-1-5-18", u"C:\\Windows\\System32\\config\\systemprofile"},
      {u"S-1-5-21-1-1001", u"C:\\Users\\Alice"},
      {u"S-1-5-21-1-1002", u"D:\\Profiles\\Bob"},
      {u"S-1-5-21-1-1003", u"\\\\server\\profiles\\Carol"},
  };
  fs::create_directories(machine_.root() / "drives" / "d");  // a second drive
  for (const auto& p : profiles) {
    Key(list + p.sid, u"ProfileImagePath", p.profile, REG_EXPAND_SZ);
    // UNC paths start with a backslash, and they get no files on the test machine.
    if (p.profile[0] != u'\\') {
      WriteFile(std::u16string(p.profile) + u"\\AppData\\Roaming\\KORLA\\KVT30\\settings.dat", "x");
      WriteFile(std::u16string(p.profile) + u"\\AppData\\Roaming\\kept.txt", "x");
    }
  }
  // The system profile keeps its folder. The local profiles lose the product folder found through
  // their own ProfileImagePath, while files beside it in Roaming stay.
  RemoveUserProfileFolders();
  EXPECT_FALSE(Exists(u"C:\\Users\\Alice\\AppData\\Roaming\\KORLA"));
  EXPECT_FALSE(Exists(u"D:\\Profiles\\Bob\\AppData\\Roaming\\KORLA"));
  EXPECT_TRUE(Exists(u"D:\\Profiles\\Bob\\AppData\\Roaming\\kept.txt"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\config\\systemprofile\\AppData\\Roaming\\KORLA\\KVT30\\settings.dat"));
  // The old layout keeps application data elsewhere.
  WriteFile(u"C:\\Users\\Alice\\Application Data\\KORLA\\KVT30\\old.dat", "x");
  // An appData path not ending in "\Roaming" switches every profile to "Application Data", and
  // that folder itself stays.
  RemoveUserProfileFoldersFor(u"C:\\Documents and Settings\\Admin\\Application Data");
  EXPECT_FALSE(Exists(u"C:\\Users\\Alice\\Application Data\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Users\\Alice\\Application Data"));
}

TEST_F(ConfiguredRemovalTest, NoProfileLosesMoreThanTheProductFolder) {
  const std::u16string list = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
  Key(list + u"S-1-5-21-1-1002", u"ProfileImagePath", u"C:\\Users\\Bob", REG_EXPAND_SZ);
  Key(list + u"S-1-5-21-1-1003", u"ProfileImagePath", u"C:\\Users\\Carol", REG_EXPAND_SZ);
  const std::u16string bobMail = u"C:\\Users\\Bob\\AppData\\Roaming\\Mail\\inbox.mbx";
  // These chains name the roaming folder itself or climb above it with "..", and each one must
  // remove nothing.
  const char* chains[] = {"<Dir>\\</Dir>", "<Dir>\\..</Dir>", "<Dir>\\KORLA</Dir><Dir>\\..\\..</Dir>", "<Dir>\\KORLA</Dir><Dir>\\..</Dir>"};
  for (const char* chain : chains) {
    SCOPED_TRACE(chain);
    std::string config = kConfig;
    const std::string shipped = "<Dir>\\KORLA</Dir><Dir>\\KVT30</Dir>";
    // Swaps the shipped chain for the test chain, leaving the rest of the configuration unchanged.
    config.replace(config.find(shipped), shipped.size(), chain);
    LoadConfig(config);
    WriteFile(bobMail, "mail");
    WriteFile(u"C:\\Users\\Bob\\AppData\\Roaming\\KORLA\\KVT30\\settings.dat", "x");
    RemoveUserProfileFolders();
    // When the chain does not name a folder below Roaming, neither the unrelated mail nor the
    // product's settings may go.
    EXPECT_TRUE(Exists(bobMail));
    EXPECT_TRUE(Exists(u"C:\\Users\\Bob\\AppData\\Roaming\\KORLA\\KVT30\\settings.dat"));
  }
  // A profile that holds nothing but the product's folder keeps its roaming
  // folder and everything above it.
  LoadConfig(kConfig);
  // This roaming folder holds only the product folder. The chain and its emptied brand parent go,
  // and Roaming stays.
  WriteFile(u"C:\\Users\\Carol\\AppData\\Roaming\\KORLA\\KVT30\\settings.dat", "x");
  RemoveUserProfileFolders();
  EXPECT_FALSE(Exists(u"C:\\Users\\Carol\\AppData\\Roaming\\KORLA"));
  EXPECT_TRUE(Exists(u"C:\\Users\\Carol\\AppData\\Roaming"));
  EXPECT_TRUE(Exists(bobMail));
}

TEST_F(ConfiguredRemovalTest, CopiedAndTwainFilesGo) {
  // All six files are recorded as installed. kept.dll lies in a group folder but is named by no
  // sourcefile.
  for (const char16_t* file : {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\one.dll", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\two.dll",
                               u"C:\\Windows\\System32\\KVT30lm.dll", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kept.dll",
                               u"C:\\Windows\\twain_32\\KORLA\\ds.ds", u"C:\\Windows\\twain_64\\ds.ds"})
    WriteInstalledFile(file, "x");
  // Only the x64 group is processed: its monitor file goes, and the Common group's files stay.
  DeleteCopyGroupFiles(u"/W7STYLE", u"/x64", 0, 0);
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\KVT30lm.dll"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\one.dll"));
  // one.dll and two.dll going shows that the style DeleteCopiedFiles finds here is W7STYLE.
  DeleteCopiedFiles();
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\one.dll"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\two.dll"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kept.dll"));
  // Both destinations lose the source, whatever their IDs.
  DeleteTwainFiles();
  EXPECT_FALSE(Exists(u"C:\\Windows\\twain_32\\KORLA\\ds.ds"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\twain_64\\ds.ds"));
}

// Configured files go only where the package put them: a path with "/" or
// ".." parts, a link on the way, a folder the machine keeps outside the
// Windows folder, or, outside the product's own folders, a file the install
// did not put there (the machine's own, another product's, one it found in
// place) keeps the file there.
TEST_F(ConfiguredRemovalTest, DangerousConfiguredFilesStay) {
  // The user's documents folder lies outside the Windows folder and is the victim in several
  // cases.
  WCHAR documents[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
  const std::u16string letter = std::u16string(documents) + u"\\letter.doc";
  const std::u16string inDocuments = std::u16string(documents).substr(2);  // without "C:"
  // A file beside the link that must survive every case.
  WriteFile(u"C:\\Windows\\System32\\KORLA\\keep.txt", "x");
  // A directory link inside the product folder area, pointing at documents, for the "linked
  // folder" case.
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\Windows\\System32\\KORLA\\docs", documents, SYMBOLIC_LINK_FLAG_DIRECTORY));
  // How the file came there: the product's install copied it, the machine
  // or another product had it, or it was there when the install copied over it.
  enum class Origin { kInstall, kElsewhere, kFoundByInstall };
  const struct {
    const char* name;
    bool twain;
    std::u16string folder, source, victim;
    Origin origin;
    bool deleted;
  } cases[] = {
      {"system folder", false, u"\\Windows\\System32", u"Driver\\KVT30lm.dll", u"C:\\Windows\\System32\\KVT30lm.dll", Origin::kInstall, true},
      {"product folder", false, u"\\Program Files\\KORLA\\KVT30", u"app.dll", u"C:\\Program Files\\KORLA\\KVT30\\app.dll", Origin::kInstall, true},
      {"twain folder", true, u"\\Windows\\twain_64\\", u"Twain\\ds.ds", u"C:\\Windows\\twain_64\\ds.ds", Origin::kInstall, true},
      {"the machine's program", false, u"\\Windows\\System32", u"Driver\\cmd.exe", u"C:\\Windows\\System32\\cmd.exe", Origin::kElsewhere, false},
      {"another product's monitor", false, u"\\Windows\\System32", u"Driver\\otherlm.dll", u"C:\\Windows\\System32\\otherlm.dll", Origin::kElsewhere, false},
      {"another product's driver file", false, u"\\Windows\\System32\\spool\\drivers\\x64\\3", u"other.dll",
       u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\other.dll", Origin::kElsewhere, false},
      {"another product's twain source", true, u"\\Windows\\twain_64\\", u"Twain\\other.ds", u"C:\\Windows\\twain_64\\other.ds", Origin::kElsewhere, false},
      {"a file the install copied over", false, u"\\Windows\\System32", u"Driver\\shared.dll", u"C:\\Windows\\System32\\shared.dll", Origin::kFoundByInstall, false},
      {"the product's own folder", false, u"\\Windows\\System32\\KORLA\\KVT30", u"Driver\\old.dll",
       u"C:\\Windows\\System32\\KORLA\\KVT30\\old.dll", Origin::kElsewhere, true},
      {"another product's folder", false, u"\\Program Files\\Vendor", u"app.dll", u"C:\\Program Files\\Vendor\\app.dll", Origin::kElsewhere, false},
      {"documents", false, inDocuments, u"letter.doc", letter, Origin::kInstall, false},
      {"climbing folder", false, u"\\Windows\\System32\\..\\.." + inDocuments, u"letter.doc", letter, Origin::kInstall, false},
      {"slashed name", false, u"\\Windows\\System32", u"x/../../../Program Files/data.txt", u"C:\\Program Files\\data.txt", Origin::kInstall, false},
      {"program files", false, u"\\Program Files", u"data.txt", u"C:\\Program Files\\data.txt", Origin::kInstall, false},
      {"common data", false, u"\\ProgramData", u"settings.ini", u"C:\\ProgramData\\settings.ini", Origin::kInstall, false},
      {"linked folder", false, u"\\Windows\\System32\\KORLA\\docs", u"letter.doc", letter, Origin::kInstall, false},
      {"twain in documents", true, inDocuments + u"\\", u"Twain\\letter.doc", letter, Origin::kInstall, false},
      {"twain climbing", true, u"\\Windows\\twain_32\\..\\.." + inDocuments + u"\\", u"letter.doc", letter, Origin::kInstall, false},
  };
  // Every case keeps the shipped chain, so the product's own folders stay the same throughout.
  const std::string chain = "<CreateFolder><Folder><Dir>\\KORLA</Dir><Dir>\\KVT30</Dir></Folder></CreateFolder>";
  for (const auto& c : cases) {
    const std::string folder = korla::text::Utf16ToUtf8(c.folder), source = korla::text::Utf16ToUtf8(c.source);
    // Builds a configuration with one TWAIN destination and source, or one x64 COPYFILES group and
    // source, from the case.
    LoadConfig(c.twain ? "<SERTUP_INFO>" + chain + "<TwainFile><DstName>" + folder + "</DstName><sourcefile>" + source +
                             "</sourcefile></TwainFile></SERTUP_INFO>"
                       : "<SERTUP_INFO>" + chain + "<COPYFILES><W7STYLE><x64 ID=\"G\">" + folder + "</x64></W7STYLE><sourcefile ID=\"G\">" +
                             source + "</sourcefile></COPYFILES></SERTUP_INFO>");
    // kElsewhere writes only a plain file and kInstall only an installed one. kFoundByInstall
    // writes both, the plain one first, as the install found it.
    if (c.origin != Origin::kInstall) WriteFile(c.victim, "x");
    if (c.origin != Origin::kElsewhere) WriteInstalledFile(c.victim, "x");
    if (c.twain)
      DeleteTwainFiles();
    else
      DeleteCopyGroupFiles(u"/W7STYLE", u"/x64", 0, 0);
    // deleted says whether the removal may take the victim.
    EXPECT_EQ(Exists(c.victim), !c.deleted) << c.name;
  }
  // The link's neighbour survives every case, so no case deleted anything through the linked
  // folder.
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\KORLA\\keep.txt"));
}

// The record goes with the last file it names, and with it the product's
// keys it alone held; what else they hold keeps them.
TEST_F(ConfiguredRemovalTest, TheRecordGoesWithTheLastFile) {
  // Recording the file creates the product's "Installed files" key.
  WriteInstalledFile(u"C:\\Windows\\System32\\KVT30lm.dll", "x");
  ASSERT_TRUE(KeyExists(u"SOFTWARE\\KORLA\\KVT30\\Installed files"));
  Key(u"SOFTWARE\\KORLA\\Other Product");
  // Removing the last recorded file drops the product key, while the brand key stays for the other
  // product.
  DeleteCopyGroupFiles(u"/W7STYLE", u"/x64", 0, 0);
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\KVT30lm.dll"));
  EXPECT_FALSE(KeyExists(u"SOFTWARE\\KORLA\\KVT30"));
  EXPECT_TRUE(KeyExists(u"SOFTWARE\\KORLA\\Other Product"));
  // A file put back by hand after the removal is no longer the product's.
  WriteFile(u"C:\\Windows\\System32\\KVT30lm.dll", "x");
  // With no record left, this file is not deleted.
  DeleteCopyGroupFiles(u"/W7STYLE", u"/x64", 0, 0);
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\KVT30lm.dll"));
}

}  // namespace
}  // namespace setup
