#include "platform/shell/shell_link.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/temp_machine.h"
#include "platform/win32.h"

namespace {

using korla::testing::MachineTest;

class ShellLinkTest : public MachineTest {};

TEST_F(ShellLinkTest, ALinkIsSavedAndReadBack) {
  IShellLinkW* link = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link)),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link)), S_OK);
  EXPECT_EQ(link->SetPath(u"C:\\Program Files\\KORLA\\100%\\app.exe"), S_OK);
  EXPECT_EQ(link->SetArguments(u"\"Model\"\r\nsecond line"), S_OK);
  EXPECT_EQ(link->SetDescription(u"Ein Werkzeug für 扫描"), S_OK);
  EXPECT_EQ(link->SetWorkingDirectory(u"C:\\Program Files\\KORLA"), S_OK);
  EXPECT_EQ(link->SetShowCmd(SW_SHOW), S_OK);
  IUnknown* other = nullptr;
  EXPECT_EQ(link->QueryInterface(CLSID_ShellLink, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  EXPECT_EQ(file->Save(u"C:\\Users\\Public\\Desktop\\Tool.lnk", TRUE), S_OK);
  EXPECT_EQ(file->Save(u"C:\\No Such Folder\\Tool.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  file->Release();
  link->Release();
  CoUninitialize();
  CoUninitialize();

  const auto read = korla::shell::ReadLinkFile(u"c:\\users\\public\\desktop\\tool.LNK");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->target, u"C:\\Program Files\\KORLA\\100%\\app.exe");
  EXPECT_EQ(read->arguments, u"\"Model\"\r\nsecond line");
  EXPECT_EQ(read->description, u"Ein Werkzeug für 扫描");
  EXPECT_EQ(read->workingDirectory, u"C:\\Program Files\\KORLA");
  EXPECT_EQ(read->showCommand, SW_SHOW);
}

TEST_F(ShellLinkTest, OnlyTheShellLinkClassIsServed) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, CLSID_ShellLink, &object), E_NOINTERFACE);
  CoUninitialize();
}

TEST_F(ShellLinkTest, DamagedLinkFilesAreRefused) {
  korla::shell::LinkFile link{u"C:\\a.exe", u"", u"", u"", 5};
  const std::string good = korla::shell::FormatLinkFile(link);
  ASSERT_TRUE(korla::shell::ParseLinkFile(good));
  const std::string damaged[] = {
      "", good.substr(0, good.size() - 1), "KORLA-LINK 2" + good.substr(12), good + "Extra=1\n",
      "KORLA-LINK 1\nTarget=%41\nArguments=\nDescription=\nWorkingDirectory=\nShowCommand=1\n",
      "KORLA-LINK 1\nTarget=\nArguments=\nDescription=\nWorkingDirectory=\nShowCommand=x\n",
      "KORLA-LINK 1\nArguments=\nTarget=\nDescription=\nWorkingDirectory=\nShowCommand=1\n",
      good + std::string(70000, '\n'),
  };
  for (const std::string& bytes : damaged) EXPECT_FALSE(korla::shell::ParseLinkFile(bytes)) << bytes.substr(0, 80);
}

}  // namespace
