#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/settings/cfg_object.h"
#include "ui/settings/cfg_test_data.h"
#include "ui/settings/cfg_parser.h"
#include "ui/settings/cfg_writer.h"

namespace korla::ui {
namespace {

std::span<const BYTE> Bytes(const std::string& s) { return {reinterpret_cast<const BYTE*>(s.data()), s.size()}; }

std::unique_ptr<CfgObject> Parse(const std::string& s) { return ParseCfgBytes(Bytes(s)); }

std::string Payload(const CfgObject& o) {
  return std::string(reinterpret_cast<const char*>(o.Payload.data()), static_cast<std::size_t>(o.PayloadLength));
}


std::unique_ptr<CfgObject> FreshTree() {
  auto root = NewCfgTree();
  CfgObject* ui = AddCfgChild(root.get(), u"UIParam", kCfgTypeNull, nullptr, 0);
  for (auto name : {u"savesetting", u"cursetting", u"cuspapersetting", u"watermarksetting"})
    AddCfgChild(ui, name, kCfgTypeNull, nullptr, 0);
  return root;
}

TEST(CfgWriter, FreshTreeIsWrittenByteForByte) {
  auto root = FreshTree();
  EXPECT_EQ(SerializeCfgTree(*root), kFreshCfgFile);
  EXPECT_EQ(CfgBufferSize(*root), 4096u);
  EXPECT_EQ(CfgBufferSize(*NewCfgTree()), 2048u);
}

TEST(CfgWriter, BufferRoundsUpWithASpareByte) {
  CfgObject one;
  one.SetPayload(nullptr, 511);
  EXPECT_EQ(CfgBufferSize(one), 1024u);
  one.SetPayload(nullptr, 512);
  EXPECT_EQ(CfgBufferSize(one), 2048u);
}

TEST(CfgTree, ReadBackGivesTheSameTreeAndBytes) {
  auto root = Parse(kFreshCfgFile);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Name, "cfgobj");
  CfgObject* version = FindCfgChild(root.get(), u"version");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Type, "string");
  EXPECT_EQ(Payload(*version), std::string("1.001\0", 6));
  EXPECT_EQ(version->Payload.size(), 6u + 32u);
  EXPECT_EQ(version->Payload[6 + 31], 0);
  CfgObject* ui = FindCfgChild(root.get(), u"UIParam");
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->ChildCount, 4);
  EXPECT_EQ(ui->Parent, root.get());
  EXPECT_TRUE(FindCfgChild(ui, u"watermarksetting"));
  EXPECT_EQ(SerializeCfgTree(*root), kFreshCfgFile);
}

TEST(CfgTree, FavoriteItemStandsUnderItsSection) {
  auto root = FreshTree();
  CfgObject* saved = FindCfgChild(FindCfgChild(root.get(), u"UIParam"), u"savesetting");
  std::string record(5576, '\x5A');
  AddCfgChild(saved, u"Untitled", kCfgTypeBinary, record.data(), 5576);
  std::string file = SerializeCfgTree(*root);
  std::string item = "<object:savesetting,type:null,len:0,childobjs:1>\n<object:Untitled,type:binary,len:5576,childobjs:0>" +
                     record + "<endobj>\n<endobj>\n";
  EXPECT_NE(file.find(item), std::string::npos);
  auto back = Parse(file);
  CfgObject* untitled = FindCfgChild(FindCfgChild(FindCfgChild(back.get(), u"UIParam"), u"savesetting"), u"Untitled");
  ASSERT_TRUE(untitled);
  EXPECT_EQ(Payload(*untitled), record);
}

TEST(CfgTree, NamesWithHeaderCharactersRoundTrip) {
  auto root = NewCfgTree();
  for (auto name : {u"a>b", u"x:y,z", u"<odd>", u"Fav,orite:1>", u"\u4e2d\u6587"}) AddCfgChild(root.get(), name, kCfgTypeBinary, "ab", 2);
  auto back = Parse(SerializeCfgTree(*root));
  ASSERT_TRUE(back);
  for (auto name : {u"a>b", u"x:y,z", u"<odd>", u"Fav,orite:1>", u"\u4e2d\u6587"}) {
    CfgObject* found = FindCfgChild(back.get(), name);
    ASSERT_TRUE(found);
    EXPECT_EQ(Payload(*found), "ab");
  }
}

TEST(CfgTree, PayloadFollowsTheHeaderDirectly) {
  auto root = NewCfgTree();
  std::string file = SerializeCfgTree(*root);
  EXPECT_EQ(file.rfind("<object:cfgobj,type:null,len:0,childobjs:1>\n", 0), 0u);
  EXPECT_NE(file.find("childobjs:0>1.001"), std::string::npos);
}

TEST(CfgParser, StrayBytesAndExtraFootersAreSkipped) {
  std::string file = "\n\nnoise<object:cfgobj,type:null,len:0,childobjs:2>\n\n junk <object:a,type:binary,len:1,childobjs:0>X<endobj>\n"
                     "<endobj>\n<endobj>\n<object:late,type:null,len:0,childobjs:0>\n<endobj>\n";
  auto root = Parse(file);
  ASSERT_TRUE(root);
  ASSERT_EQ(root->Children.size(), 2u);
  EXPECT_EQ(root->Children[1]->Name, "late");
  EXPECT_EQ(Payload(*root->Children[0]), "X");
}

TEST(CfgParser, EmptyFileHasNoRoot) {
  EXPECT_FALSE(Parse(""));
  EXPECT_FALSE(Parse("just text\n"));
}

TEST(CfgParser, ZeroChildCountHidesChildrenButTheWriteKeepsThem) {
  std::string file = "<object:cfgobj,type:null,len:0,childobjs:0>\n<object:version,type:string,len:2,childobjs:0>1" +
                     std::string(1, '\0') + "<endobj>\n<endobj>\n";
  auto root = Parse(file);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Children.size(), 1u);
  EXPECT_FALSE(FindCfgChild(root.get(), u"version"));
  std::string written = SerializeCfgTree(*root);
  EXPECT_EQ(written.rfind("<object:cfgobj,type:null,len:0,childobjs:1>\n<object:version", 0), 0u);
  EXPECT_TRUE(FindCfgChild(Parse(written).get(), u"version"));
}

TEST(CfgParser, HeaderValues) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* type;
    std::int64_t length;
    std::int64_t children;
  };
  const Case cases[] = {
      {"object:a,type:binary,len:12,childobjs:3", true, "a", "binary", 12, 3},
      {"object:a,b:c,type:null,len: -4,childobjs:+2", true, "a,b:c", "null", -4, 2},
      {"object:n,type:,,,len:7,childobjs:1", true, "n", ",,,", 7, 1},
      {"object:n,type:t,len:x5,childobjs:", true, "n", "t", 0, 0},
      {"objec:a,type:t,len:1,childobjs:0", false, "", "", 0, 0},
      {"object:a,typo:t,len:1,childobjs:0", false, "", "", 0, 0},
      {"object:a,type:t,len:1", false, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CfgHeader h;
    ASSERT_EQ(ParseCfgHeader(c.text, h), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(h.name, c.name);
    EXPECT_EQ(h.type, c.type);
    EXPECT_EQ(h.length, c.length);
    EXPECT_EQ(h.childCount, c.children);
  }
}

TEST(CfgParser, LongNamesAreCutOrRefused) {
  CfgHeader h;
  EXPECT_TRUE(ParseCfgHeader("object:" + std::string(128, 'n') + ",type:t,len:0,childobjs:0", h));
  EXPECT_EQ(h.name.size(), 127u);
  EXPECT_FALSE(ParseCfgHeader("object:" + std::string(129, 'n') + ",type:t,len:0,childobjs:0", h));
  EXPECT_TRUE(ParseCfgHeader("object:n,type:" + std::string(128, 't') + ",len:0,childobjs:0", h));
  EXPECT_EQ(h.type.size(), 127u);
}

TEST(CfgParser, DamageStopsTheReadingAndKeepsWhatCameBefore) {
  const std::string good = "<object:cfgobj,type:null,len:0,childobjs:2>\n<object:version,type:string,len:2,childobjs:0>1" +
                           std::string(1, '\0') + "<endobj>\n";
  const std::string damaged[] = {
      "<object:big,type:binary,len:-1,childobjs:0>\n<endobj>\n",
      "<object:big,type:binary,len:2147483647,childobjs:0>xx<endobj>\n",
      "<object:big,type:binary,len:99999999999999,childobjs:0>xx<endobj>\n",
      "<object:" + std::string(300, 'h') + ",type:binary,len:0,childobjs:0>\n<endobj>\n",
      "<nonsense,childobjs:0>\n",
  };
  for (const std::string& tail : damaged) {
    SCOPED_TRACE(tail.substr(0, 60));
    auto file = good + tail + "<object:after,type:null,len:0,childobjs:0>\n<endobj>\n<endobj>\n";
    CfgParser whole(file.size());
    whole.Feed(Bytes(file));
    EXPECT_TRUE(whole.damaged());
    auto root = whole.Finish();
    ASSERT_TRUE(root);
    EXPECT_TRUE(FindCfgChild(root.get(), u"version"));
    EXPECT_EQ(root->Children.size(), 1u);
  }
}

// The tree is written and freed recursively, so a file nested beyond 16
// levels is damage: what lies above the damage is kept, and a file nested
// by the hundred thousand neither overflows the stack nor keeps its depth.
TEST(CfgParser, NestingBeyondSixteenLevelsIsDamage) {
  const auto depthOf = [](const CfgObject* object) {
    std::size_t depth = 0;
    for (; object; object = object->Children.empty() ? nullptr : object->Children.front().get()) ++depth;
    return depth;
  };
  for (const std::size_t levels : {std::size_t{16}, std::size_t{17}, std::size_t{200000}}) {
    SCOPED_TRACE(levels);
    std::string file;
    for (std::size_t i = 0; i < levels; ++i) file += "<object:level,type:null,len:0,childobjs:1>\n";
    CfgParser parser(file.size());
    parser.Feed(Bytes(file));
    EXPECT_EQ(parser.damaged(), levels > kCfgDepthMax);
    auto root = parser.Finish();
    ASSERT_TRUE(root);
    EXPECT_EQ(depthOf(root.get()), std::min(levels, kCfgDepthMax));
    EXPECT_EQ(depthOf(Parse(SerializeCfgTree(*root)).get()), std::min(levels, kCfgDepthMax));
  }
}

TEST(CfgParser, FileEndingInsideAPayloadIsDamage) {
  auto root = Parse("<object:cfgobj,type:null,len:0,childobjs:1>\n<object:cut,type:binary,len:40,childobjs:0>only a part");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->Children.empty());
}

TEST(CfgParser, PayloadLengthEqualToTheRestOfTheFileIsRead) {
  std::string file = "<object:r,type:binary,len:3,childobjs:0>abc";
  auto root = Parse(file);
  ASSERT_TRUE(root);
  EXPECT_EQ(Payload(*root), "abc");
}

TEST(CfgParser, BlocksOfAnySizeGiveTheSameTree) {
  auto root = FreshTree();
  CfgObject* saved = FindCfgChild(FindCfgChild(root.get(), u"UIParam"), u"savesetting");
  std::string record;
  for (int i = 0; i < 5576; ++i) record += static_cast<char>(i * 7);
  AddCfgChild(saved, u"One", kCfgTypeBinary, record.data(), 5576);
  AddCfgChild(saved, u"Two", kCfgTypeBinary, record.data(), 100);
  std::string file = SerializeCfgTree(*root);
  for (std::size_t block : {1u, 3u, 255u, 1024u}) {
    CfgParser parser(file.size());
    for (std::size_t at = 0; at < file.size(); at += block)
      parser.Feed(Bytes(file).subspan(at, std::min(block, file.size() - at)));
    auto back = parser.Finish();
    ASSERT_TRUE(back);
    EXPECT_EQ(SerializeCfgTree(*back), file) << block;
  }
}

TEST(CfgTree, AddFindDeleteAndEnumerate) {
  auto root = NewCfgTree();
  CfgObject* section = AddCfgChild(root.get(), u"section", kCfgTypeNull, nullptr, 0);
  EXPECT_FALSE(FindCfgChild(section, u"a"));
  AddCfgChild(section, u"a", kCfgTypeBinary, "1", 1);
  AddCfgChild(section, u"b", kCfgTypeBinary, "2", 1);
  AddCfgChild(section, u"a", kCfgTypeBinary, "3", 1);
  EXPECT_EQ(section->ChildCount, 3);
  EXPECT_EQ(Payload(*FindCfgChild(section, u"a")), "1");
  EXPECT_FALSE(FindCfgChild(section, u"A"));
  EXPECT_FALSE(AddCfgChild(section, std::u16string(128, u'n'), kCfgTypeBinary, nullptr, 0));
  EXPECT_TRUE(AddCfgChild(section, std::u16string(127, u'n'), kCfgTypeBinary, nullptr, 0));

  EXPECT_TRUE(DeleteCfgChild(section, u"a"));
  EXPECT_EQ(section->ChildCount, 3);
  EXPECT_EQ(Payload(*FindCfgChild(section, u"a")), "3");
  EXPECT_FALSE(DeleteCfgChild(section, u"zzz"));

  WCHAR names[4][64] = {};
  WCHAR* buffers[4] = {names[0], names[1], names[2], names[3]};
  EXPECT_EQ(EnumCfgChildNames(section, buffers, 4, 64), 3);
  EXPECT_EQ(std::u16string(names[0]), u"b");
  EXPECT_EQ(std::u16string(names[1]), u"a");
  EXPECT_EQ(std::u16string(names[2]), std::u16string(63, u'n'));
  EXPECT_EQ(EnumCfgChildNames(section, buffers, 1, 64), 1);
}

}  // namespace
}  // namespace korla::ui
