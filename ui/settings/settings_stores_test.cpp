#include "ui/settings/settings_stores.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/testing/spawn.h"
#include "platform/testing/temp_machine.h"
#include "platform/win32.h"
#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/fixed_text.h"
#include "ui/settings/cfg_file.h"
#include "ui/settings/cfg_test_data.h"

namespace korla::ui {
namespace {


class SettingsStoresTest : public testing::MachineTest {
 protected:
  std::u16string WindowsPath() {
    WCHAR path[MAX_PATH];
    GetSettingsFilePath(path);
    return path;
  }
  std::filesystem::path HostPath() { return machine_.Host(WindowsPath()); }
  std::string FileBytes() {
    std::ifstream in(HostPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteBytes(const std::string& bytes) {
    std::ofstream out(HostPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::u16string FavoriteName(int i) { return u"Fav" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) + static_cast<char16_t>(u'0' + i % 10); }
  std::vector<std::u16string> Names(CCfgStore& store) {
    NameList list;
    INT n = store.EnumItems(list.Names, kNameListSize);
    std::vector<std::u16string> names;
    for (INT i = 0; i < n; ++i) names.emplace_back(list.Names[i]);
    return names;
  }

  // A record whose settings are marked by `mark`.
  struct Settings {
    explicit Settings(SHORT mark) {
      FillPublicDefaults(record.Public, u"P", true);
      FillPrivateDefaults(record.Private, u"Default", NoWatermarkEntry());
      record.Private.MultipleUp = mark;
      record.Public.dmCopies = mark;
      context.Public = &record.Public;
      context.Private = &record.Private;
      holder = {&context, &publicCopy, &privateCopy};
    }
    DriverDevmode record{};
    DEVMODEW publicCopy{};
    PrivateDevmode privateCopy{};
    DevmodeFieldContext context{};
    SettingsHolder holder{};
  };

  CUIParamStore favorites_;
  CCustomPaperStore papers_;
  CWatermarkStore watermarks_;
};

TEST_F(SettingsStoresTest, FileLivesInTheUsersApplicationData) {
  std::u16string path = WindowsPath();
  EXPECT_TRUE(path.ends_with(u"\\KORLA\\KVT30\\KVT30settings.dat"));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath().parent_path()));
}

TEST_F(SettingsStoresTest, FreshFileAndResetsOfEachStore) {
  for (CCfgStore* store : std::initializer_list<CCfgStore*>{&favorites_, &papers_, &watermarks_}) {
    EXPECT_EQ(store->GetItemCount(), 0);
    EXPECT_EQ(store->GetMaxItemCount(), 16);
  }
  EXPECT_EQ(FileBytes(),
            "<object:cfgobj,type:null,len:0,childobjs:1>\n<object:version,type:string,len:6,childobjs:0>1.001" +
                std::string(1, '\0') + "<endobj>\n<endobj>\n");

  EXPECT_EQ(favorites_.ResetFile(), 1);
  WatermarkData w = NoWatermarkEntry();
  EXPECT_EQ(watermarks_.SaveItem(u"Mark", &w, sizeof w), 0);
  EXPECT_EQ(watermarks_.ResetFile(), 1);
  EXPECT_EQ(FileBytes(), kFreshCfgFile);
  EXPECT_EQ(watermarks_.SaveItem(u"Mark", &w, sizeof w), 1);
}

TEST_F(SettingsStoresTest, EmptyOrDamagedFileIsRebuilt) {
  const std::string damaged[] = {
      "",
      "garbage without headers",
      "<object:cfgobj,type:null,len:0,childobjs:1>\n<object:version,type:string,len:-7,childobjs:0>\n",
      "<object:cfgobj,type:null,len:0,childobjs:1>\n<object:version,type:string,len:999999,childobjs:0>1.001",
  };
  for (const std::string& bytes : damaged) {
    ASSERT_EQ(ResetSettingsFile(), 1);
    WriteBytes(bytes);
    EXPECT_EQ(ResetSettingsFile(), 1);
    EXPECT_EQ(FileBytes(), kFreshCfgFile);
  }
}

TEST_F(SettingsStoresTest, FavoritesSaveReadAndMoveToTheEnd) {
  ASSERT_EQ(favorites_.ResetFile(), 1);
  Settings a(4), b(9);
  EXPECT_EQ(favorites_.SaveItem(u"A", &a.holder, 0), 1);
  EXPECT_EQ(favorites_.SaveItem(u"B", &b.holder, 0), 1);
  EXPECT_EQ(favorites_.SaveItem(u"A", &b.holder, 0), 1);
  EXPECT_EQ(Names(favorites_), (std::vector<std::u16string>{u"B", u"A"}));
  EXPECT_EQ(favorites_.GetItemCount(), 2);

  Settings reader(1);
  EXPECT_EQ(favorites_.ReadItem(u"A", &reader.holder, 0), 1);
  EXPECT_EQ(reader.context.Private, &reader.privateCopy);
  EXPECT_EQ(reader.context.Public, &reader.publicCopy);
  EXPECT_EQ(reader.privateCopy.MultipleUp, 9);
  EXPECT_EQ(reader.publicCopy.dmCopies, 9);
  EXPECT_EQ(std::memcmp(&reader.privateCopy, &b.record.Private, sizeof(PrivateDevmode)), 0);
  EXPECT_EQ(favorites_.ReadItem(u"A", nullptr, 0), 1);
  EXPECT_EQ(favorites_.ReadItem(u"C", nullptr, 0), 0);

  EXPECT_EQ(favorites_.DeleteItem(u"A"), 1);
  EXPECT_EQ(Names(favorites_), (std::vector<std::u16string>{u"B"}));
}

TEST_F(SettingsStoresTest, StoredSettingsLayoutInTheFile) {
  ASSERT_EQ(favorites_.ResetFile(), 1);
  Settings s(3);
  ASSERT_EQ(favorites_.SaveItem(u"Untitled", &s.holder, 0), 1);
  std::string file = FileBytes();
  std::string header = "<object:Untitled,type:binary,len:5576,childobjs:0>";
  std::size_t at = file.find(header);
  ASSERT_NE(at, std::string::npos);
  std::string payload = file.substr(at + header.size(), 5576);
  EXPECT_EQ(std::memcmp(payload.data(), &s.record.Private, 4844), 0);
  EXPECT_EQ(std::memcmp(payload.data() + 4844, &s.record.Public, 220), 0);
  EXPECT_EQ(payload.substr(5064), std::string(512, '\0'));
  EXPECT_EQ(file.substr(at + header.size() + 5576, 9), "<endobj>\n");
  EXPECT_NE(file.find("<object:savesetting,type:null,len:0,childobjs:1>\n"), std::string::npos);
}

TEST_F(SettingsStoresTest, ReadRefusesAnItemOfAnotherSize) {
  ASSERT_EQ(ResetSettingsFile(), 1);
  CustomPaperRecord paper{};
  paper.Width = 3000;
  ASSERT_EQ(papers_.SaveItem(u"Card", &paper, 0), 1);
  ASSERT_EQ(watermarks_.SaveItem(u"Card", &paper, sizeof paper), 1);
  CustomPaperRecord read{};
  EXPECT_EQ(papers_.ReadItem(u"Card", &read, 0), 1);
  EXPECT_EQ(read.Width, 3000);
  WatermarkData w{};
  w.Size = 77;
  EXPECT_EQ(watermarks_.ReadItem(u"Card", &w, sizeof w), 0);
  EXPECT_EQ(w.Size, 77);
}

TEST_F(SettingsStoresTest, ItemNamesOfAtMost32Characters) {
  ASSERT_EQ(ResetSettingsFile(), 1);
  Settings s(2);
  CustomPaperRecord paper{};
  std::u16string name33(33, u'n'), name32(32, u'n');
  EXPECT_EQ(favorites_.SaveItem(name33.c_str(), &s.holder, 0), 0);
  EXPECT_EQ(favorites_.SaveCurrent(name33.c_str(), &s.holder, 0), 0);
  EXPECT_EQ(papers_.SaveItem(name33.c_str(), &paper, 0), 0);
  EXPECT_EQ(watermarks_.SaveItem(name33.c_str(), &paper, sizeof paper), 0);
  EXPECT_EQ(favorites_.GetItemCount() + papers_.GetItemCount() + watermarks_.GetItemCount(), 0);

  EXPECT_EQ(papers_.SaveItem(name32.c_str(), &paper, 0), 1);
  EXPECT_EQ(Names(papers_), (std::vector<std::u16string>{std::u16string(31, u'n')}));
  EXPECT_EQ(papers_.ReadItem(name32.c_str(), &paper, 0), 1);
  EXPECT_EQ(papers_.ReadItem(name33.c_str(), &paper, 0), 0);
  EXPECT_EQ(papers_.DeleteItem(name33.c_str()), 0);
  EXPECT_EQ(papers_.DeleteItem(name32.c_str()), 1);
}

TEST_F(SettingsStoresTest, CurrentSettingsHoldOneItem) {
  ASSERT_EQ(favorites_.ResetFile(), 1);
  Settings first(5), second(6);
  EXPECT_EQ(favorites_.SaveCurrent(u"first", &first.holder, 0), 1);
  EXPECT_EQ(favorites_.SaveCurrent(u"second", &second.holder, 0), 1);
  std::string file = FileBytes();
  EXPECT_NE(file.find("<object:cursetting,type:null,len:0,childobjs:1>\n<object:second,"), std::string::npos);
  EXPECT_EQ(file.find("first"), std::string::npos);

  ASSERT_EQ(ResetSettingsFile(), 1);
  std::string before = FileBytes();
  EXPECT_EQ(papers_.SaveCurrent(u"x", &first.holder, 0), 0);
  EXPECT_EQ(watermarks_.SaveCurrent(u"x", &first.holder, 0), 0);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(SettingsStoresTest, FailedDeleteLeavesTheFileAlone) {
  ASSERT_EQ(ResetSettingsFile(), 1);
  WriteBytes(kFreshCfgFile + "\n\nstray");
  EXPECT_EQ(watermarks_.DeleteItem(u"nothing"), 0);
  EXPECT_EQ(FileBytes(), kFreshCfgFile + "\n\nstray");
}

TEST_F(SettingsStoresTest, ReadOnlyFileFailsAndStaysAsItWas) {
  ASSERT_EQ(ResetSettingsFile(), 1);
  ASSERT_TRUE(SetFileAttributesW(WindowsPath().c_str(), FILE_ATTRIBUTE_READONLY));
  CustomPaperRecord paper{};
  EXPECT_EQ(papers_.SaveItem(u"Card", &paper, 0), 0);
  EXPECT_EQ(FileBytes(), kFreshCfgFile);
  ASSERT_TRUE(SetFileAttributesW(WindowsPath().c_str(), FILE_ATTRIBUTE_NORMAL));
}

// The names of a long list stop at the list's 32 buffers; a header that
// counts more items than it holds lists nothing until a reset rewrites it
// with the true count.
TEST_F(SettingsStoresTest, ListedNamesAreBoundedByTheListAndCountedTruly) {
  struct Case {
    int items;
    const char* declared;  // the section header's count as the file gives it, or null
    std::optional<INT> listed, listedAfterReset;
  };
  const Case cases[] = {
      {3, nullptr, 3, 3},
      {40, nullptr, 32, 32},
      {3, "9", std::nullopt, 3},
      {33, "40", 32, 32},
      {2, "2147483647", std::nullopt, 2},
      {2, "-3", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    std::filesystem::remove(HostPath());
    ASSERT_EQ(favorites_.ResetFile(), 1);
    Settings s(1);
    for (int i = 1; i <= c.items; ++i) ASSERT_EQ(favorites_.SaveItem(FavoriteName(i).c_str(), &s.holder, 0), 1);
    const std::string header = "<object:savesetting,type:null,len:0,childobjs:";
    if (c.declared) {
      std::string bytes = FileBytes();
      const std::size_t at = bytes.find(header) + header.size();
      bytes.replace(at, bytes.find('>', at) - at, c.declared);
      WriteBytes(bytes);
    }
    NameList list;
    EXPECT_EQ(ListItemNames(favorites_, list), c.listed);
    ASSERT_EQ(favorites_.ResetFile(), 1);
    NameList again;
    ASSERT_EQ(ListItemNames(favorites_, again), c.listedAfterReset);
    for (INT i = 0; i < *c.listedAfterReset; ++i) EXPECT_EQ(FieldText(again.Names[i]), FavoriteName(i + 1));
    EXPECT_NE(FileBytes().find(header + std::to_string(c.items) + ">"), std::string::npos) << "the count is true again";
    EXPECT_EQ(favorites_.ReadItem(FavoriteName(c.items).c_str(), nullptr, 0), 1) << "the last item stays in the file";
  }
}

TEST(NameList, ContainsExactNamesAndTheEmptyName) {
  NameList list;
  std::memcpy(list.Names[3], u"Office", 14);
  EXPECT_TRUE(NameListContains(list, u"Office"));
  EXPECT_FALSE(NameListContains(list, u"office"));
  EXPECT_TRUE(NameListContains(list, u""));
}

TEST_F(SettingsStoresTest, ConcurrentWritersKeepEveryItem) {
  ASSERT_EQ(ResetSettingsFile(), 1);
  const int left = testing::Spawn({WATERMARK_STORE_WRITER, "left"});
  const int right = testing::Spawn({WATERMARK_STORE_WRITER, "right"});
  ASSERT_GT(left, 0);
  ASSERT_GT(right, 0);
  EXPECT_EQ(testing::Wait(left), 0);
  EXPECT_EQ(testing::Wait(right), 0);
  EXPECT_EQ(watermarks_.GetItemCount(), 50);
  NameList list;
  EXPECT_EQ(watermarks_.EnumItems(list.Names, 32), 32);
}

}  // namespace
}  // namespace korla::ui
