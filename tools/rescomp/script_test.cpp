#include "tools/rescomp/script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/kernel/resource_image.h"
#include "tools/rescomp/image_writer.h"

using namespace korla::rescomp;

namespace {

const std::filesystem::path kTestData = KORLA_RESOURCE_TESTDATA;

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

TEST(Script, StringTablesAreBlocksOfSixteenCountedStrings) {
  const Script script = CompileScript(
      "\xEF\xBB\xBFLANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n"
      "STRINGTABLE\nBEGIN\n  1 \"ab\"\n  16, \"\xE4\xB8\xAD\"\nEND\n",
      kTestData);
  ASSERT_EQ(script.resources.size(), 2u);
  const Resource& first = script.resources[0];
  EXPECT_EQ(first.type, (Name{6, {}}));
  EXPECT_EQ(first.name, (Name{1, {}}));
  EXPECT_EQ(first.language, 0x0804);
  std::vector<std::byte> expected = Bytes({0, 0, 2, 0, 'a', 0, 'b', 0});
  expected.resize(expected.size() + 14 * 2);
  EXPECT_EQ(first.data, expected);
  EXPECT_EQ(script.resources[1].name, (Name{2, {}}));
  expected = Bytes({1, 0, 0x2D, 0x4E});
  expected.resize(expected.size() + 15 * 2);
  EXPECT_EQ(script.resources[1].data, expected);
}

TEST(Script, ClassicDialogsUseTheShortTemplate) {
  const Script script = CompileScript(
      "5 DIALOG 1, 2, 30, 40\n"
      "STYLE WS_POPUP | 0x4\n"
      "FONT 9, \"A\"\n"
      "BEGIN\n"
      "  CONTROL 7, -1, STATIC, SS_ICON, 3, 4, 5, 6\n"
      "END\n",
      kTestData);
  ASSERT_EQ(script.resources.size(), 1u);
  EXPECT_EQ(script.resources[0].data,
            Bytes({0x44, 0, 0, 0x80,  // style with DS_SETFONT
                   0, 0, 0, 0,        // extended style
                   1, 0, 1, 0, 2, 0, 30, 0, 40, 0,  // one control; position and size
                   0, 0, 0, 0, 0, 0,                // no menu, the dialog class, no title
                   9, 0, 'A', 0, 0, 0,              // font
                   0, 0,                            // pad to DWORD
                   3, 0, 0, 0, 0, 0, 0, 0,          // style, extended style
                   3, 0, 4, 0, 5, 0, 6, 0,          // position and size
                   0xFF, 0xFF,                      // id -1
                   0xFF, 0xFF, 0x82, 0,             // STATIC
                   0xFF, 0xFF, 7, 0,                // resource 7 as the text
                   0, 0}));
}

TEST(Script, ADialogNamesItsOwnClassAfterTheMenu) {
  const Script script = CompileScript(
      "5 DIALOG 0, 0, 10, 10\n"
      "STYLE WS_POPUP\n"
      "CLASS \"Wk\"\n"
      "CAPTION \"T\"\n"
      "BEGIN\n"
      "END\n",
      kTestData);
  ASSERT_EQ(script.resources.size(), 1u);
  EXPECT_EQ(script.resources[0].data, Bytes({0, 0, 0, 0x80, 0, 0, 0, 0,              // style, extended style
                                             0, 0, 0, 0, 0, 0, 10, 0, 10, 0,        // no controls; position and size
                                             0, 0,                                  // no menu
                                             'W', 0, 'k', 0, 0, 0,                  // the class
                                             'T', 0, 0, 0}));                       // the title
}

TEST(Script, NamesAndTypesAreFoundWithoutRegardToCase) {
  const Script script = CompileScript(
      "Logo \"Picture\" \"spinner.gif\"\n"
      "\"#12\" RCDATA \"spinner.gif\"\n"
      "13 300 \"spinner.gif\"\n",
      kTestData);
  const std::vector<std::byte> bytes = WriteImage(script.resources);
  const auto image = korla::resources::Image::Open(bytes);
  ASSERT_TRUE(image);
  DWORD error = 0;
  EXPECT_TRUE(image->Find({std::nullopt, u"PICTURE"}, {std::nullopt, u"logo"}, 0, false, &error));
  EXPECT_TRUE(image->Find({10, {}}, {12, {}}, 0, false, &error));
  EXPECT_TRUE(image->Find({300, {}}, {13, {}}, 0, false, &error));
  EXPECT_EQ(script.files.size(), 3u);
}

TEST(Script, ErrorsNameTheirLine) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"// header\n\n1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_CHILD | BS_NOSUCH\nBEGIN\nEND\n", 4, "unknown constant 'BS_NOSUCH'"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n", 3, "missing END"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "duplicate string id 1"},
      {"STRINGTABLE\nBEGIN\n  1 \"\"\nEND\n", 3, "empty string"},
      {"STRINGTABLE\nBEGIN\n  70000 \"a\"\nEND\n", 3, "out of range"},
      {"STRINGTABLE\nBEGIN\n  12x \"a\"\nEND\n", 3, "bad number '12x'"},
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", 3, "unterminated string"},
      {"STRINGTABLE\nBEGIN\n  1 \"\\q\"\nEND\n", 3, "unknown escape"},
      {"STRINGTABLE\nBEGIN\n  1 \"\xC3\x28\"\nEND\n", 3, "not valid UTF-8"},
      {"\n1 BITMAP \"absent.bmp\"\n", 2, "cannot read 'absent.bmp'"},
      {"1 BITMAP \"spinner.gif\"\n", 1, "not a BMP file"},
      {"1 ICON \"picture.bmp\"\n", 1, "not an icon file"},
      {"1 GIF \"spinner.gif\"\n1 GIF \"spinner.gif\"\n", 2, "duplicate resource"},
      {"1 DIALOGEX 0, 0, 10\n", 1, "expected ','"},
      {"1 DIALOGEX 0, 0, 10, 10\nTITLE \"x\"\n", 2, "unknown dialog statement 'TITLE'"},
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n", 4, "DS_SETFONT without FONT"},
      {"1 DIALOGEX 0, 0, 10, 10\nCLASS \"\"\nBEGIN\nEND\n", 2, "empty dialog class"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"a\", 1, BUTTON, 0, 0, 0, 40000, 0\nEND\n", 3, "out of range"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5\nEND\n", 3, "expected CONTROL or END"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1, BOLD\nEND\n", 3, "unknown menu flag 'BOLD'"},
      {"\"#x\" GIF \"spinner.gif\"\n", 1, "bad resource number"},
      {"1 GIF spinner\n", 1, "expected a quoted file name"},
      {"LANGUAGE LANG_ENGLISH SUBLANG_ENGLISH_US\n", 1, "expected ','"},
      {"1 GIF \"spinner.gif\" ; x\n", 1, "unexpected character ';'"},
  };
  for (const Case& c : cases) {
    try {
      CompileScript(c.script, kTestData);
      ADD_FAILURE() << "compiled: " << c.script;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
