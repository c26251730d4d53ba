// The open dialog run by this thread as a program runs it, and used by a
// person on another thread through the automation, over files of the machine.
#include <fstream>
#include <string>

#include "platform/kernel/files.h"
#include "platform/user/common_dialogs/common_dialog_test_support.h"
#include "platform/user/common_dialogs/common_dialogs.h"
#include "platform/user/common_dialogs/dialog_ids.h"
#include "platform/user/message_box.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

constexpr char16_t kBitmapFilter[] = u"Bitmap files (*.bmp)\0*.bmp\0All files\0*.*\0";

class OpenFileDialogTest : public CommonDialogTest {
 protected:
  void SetUp() override {
    // Two subfolders and three file types in Pictures let the tests tell folders from files and
    // the bitmap filter from all files.
    for (const char16_t* file : {u"C:\\Pictures\\logo.bmp", u"C:\\Pictures\\photo.jpg", u"C:\\Pictures\\notes.txt",
                                 u"C:\\Pictures\\Sub\\inner.bmp", u"C:\\Pictures\\Archive\\old.bmp"}) {
      // Host gives where the machine path lives on the host, so std::filesystem and ofstream can
      // create the folders and files directly.
      auto host = machine_.Host(file);
      std::filesystem::create_directories(host.parent_path());
      std::ofstream(host) << "BM";
    }
    SetCurrentDirectoryW(u"C:\\");
    // The call of a program that browses for a bitmap.
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFilter = kBitmapFilter;
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    // Matches the length of file_ in WCHARs; ABufferTooSmallCancelAndABadStructure lowers it to
    // force the buffer error.
    ofn_.nMaxFile = 520;
    ofn_.lpstrInitialDir = u"C:\\Pictures";
    // OFN_HIDEREADONLY is why the read-only box chx1 is hidden in the first test, and
    // OFN_PATHMUSTEXIST is what the warning cases replace or keep.
    ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOLONGNAMES;
  }

  // Zeroed so the dialog starts with an empty name box; it receives the chosen full path.
  WCHAR file_[520] = {};
  OPENFILENAMEW ofn_{};
};

// Folders appear in the file list as their names in brackets, before the files.
std::vector<std::u16string> Listed(HWND dialog) { return automation::ReadControl(dialog, lst1)->items; }
// cmb2 is the look-in box; its text is the folder being listed.
std::u16string LookIn(HWND dialog) { return automation::ReadControl(dialog, cmb2)->text; }

// Types a name in the name box and presses Open.
void Open(HWND dialog, std::u16string_view name) {
  EXPECT_TRUE(automation::SetText(dialog, cmb13, name));
  EXPECT_TRUE(automation::Click(dialog, IDOK));
}

// Checks that the owner is disabled while the dialog runs, the initial listing, and the path and
// offsets given back.
TEST_F(OpenFileDialogTest, ChoosingAFileGivesItsFullPathAndOffsets) {
  ofn_.hwndOwner = Owner();
  // The owner handle is captured by value because the lambda runs on the person's thread.
  Person([owner = Owner()] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner waits while the dialog runs";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
    EXPECT_EQ(LookIn(dialog), u"C:\\Pictures");
    // Only *.bmp from the first pair is listed; photo.jpg and notes.txt are hidden, and the other
    // bitmaps lie in subfolders.
    EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"[Archive]", u"[Sub]", u"logo.bmp"}))
        << "folders first, then the files of the first type";
    EXPECT_EQ(automation::ReadControl(dialog, cmb1)->items,
              (std::vector<std::u16string>{u"Bitmap files (*.bmp)", u"All files"}));
    EXPECT_FALSE(automation::ReadControl(dialog, chx1)->visible) << "OFN_HIDEREADONLY";
    EXPECT_FALSE(automation::ReadControl(dialog, pshHelp)->visible);
    EXPECT_TRUE(automation::ReadControl(dialog, cmb13)->focused);
    EXPECT_TRUE(automation::ChooseItem(dialog, lst1, u"logo.bmp"));
    EXPECT_EQ(automation::ReadControl(dialog, cmb13)->text, u"logo.bmp") << "choosing a file names it";
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(file_), u"C:\\Pictures\\logo.bmp");
  EXPECT_EQ(ofn_.nFileOffset, 12);
  // The extension bmp follows l, o, g, o and the dot at indexes 12 to 16, so it starts at 17.
  EXPECT_EQ(ofn_.nFileExtension, 17);
  // The type was never changed, so the first pair, index 1, is reported.
  EXPECT_EQ(ofn_.nFilterIndex, 1u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(IsWindowEnabled(Owner()));
  WCHAR current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::u16string(current), u"C:\\Pictures") << "without OFN_NOCHANGEDIR the folder of the file becomes current";
}

// Walks folders by typed names, by the list and by the look-in box, and filters the list by type
// and by a typed pattern.
TEST_F(OpenFileDialogTest, FoldersAreEnteredAndTheTypeFiltersTheList) {
  WCHAR title[MAX_PATH];
  // lpstrFileTitle receives only the file's name, without its folder.
  ofn_.lpstrFileTitle = title;
  ofn_.nMaxFileTitle = MAX_PATH;
  ofn_.Flags |= OFN_NOCHANGEDIR;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
    ASSERT_NE(dialog, nullptr);
    // Choosing the second pair lists every file, still folders first, then names in order.
    EXPECT_TRUE(automation::ChooseItem(dialog, cmb1, u"All files"));
    EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"[Archive]", u"[Sub]", u"logo.bmp", u"notes.txt", u"photo.jpg"}));
    // The typed sub matches the folder Sub although the case differs.
    Open(dialog, u"sub");
    EXPECT_EQ(LookIn(dialog), u"C:\\Pictures\\Sub") << "a folder's name and OK go into it";
    EXPECT_EQ(Listed(dialog), std::vector<std::u16string>{u"inner.bmp"});
    EXPECT_EQ(automation::ReadControl(dialog, cmb13)->text, u"");
    // Typing .. and OK goes up one folder.
    Open(dialog, u"..");
    EXPECT_EQ(LookIn(dialog), u"C:\\Pictures");
    EXPECT_TRUE(automation::ChooseItem(dialog, lst1, u"[Archive]"));
    EXPECT_TRUE(automation::Click(dialog, IDOK));
    EXPECT_EQ(LookIn(dialog), u"C:\\Pictures\\Archive") << "OK with a chosen folder and no name goes into it";
    EXPECT_TRUE(automation::ChooseItem(dialog, cmb2, u"C:\\"));
    EXPECT_EQ(LookIn(dialog), u"C:\\") << "the look-in box goes up";
    // At the root the look-in box holds only the drive itself.
    EXPECT_EQ(automation::ReadControl(dialog, cmb2)->items, std::vector<std::u16string>{u"C:\\"});
    // A name starting with a backslash is taken from the current drive's root. Its folder part is
    // entered, and its wildcard part, with patterns split by semicolons, becomes the list's
    // filter.
    Open(dialog, u"\\Pictures\\*.txt;*.jpg");
    EXPECT_EQ(LookIn(dialog), u"C:\\Pictures");
    EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"[Archive]", u"[Sub]", u"notes.txt", u"photo.jpg"}))
        << "a typed pattern filters the list";
    // A full path names the file whatever folder is being shown.
    Open(dialog, u"C:\\Pictures\\Sub\\inner.bmp");
  });
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(std::u16string(file_), u"C:\\Pictures\\Sub\\inner.bmp");
  EXPECT_EQ(std::u16string(title), u"inner.bmp");
  // The typed pattern does not change the index; All files, pair 2, was the last type chosen.
  EXPECT_EQ(ofn_.nFilterIndex, 2u) << "the type chosen last";
  WCHAR current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::u16string(current), u"C:\\") << "OFN_NOCHANGEDIR keeps the current folder";
}

// A custom filter is a display-text and pattern pair, shown above the pairs of lpstrFilter.
TEST_F(OpenFileDialogTest, TheCustomFilterComesFirst) {
  WCHAR custom[40] = u"Logos\0logo*";
  ofn_.lpstrCustomFilter = custom;
  ofn_.nMaxCustFilter = 40;
  ofn_.nFilterIndex = 0;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
    ASSERT_NE(dialog, nullptr);
    auto types = automation::ReadControl(dialog, cmb1);
    EXPECT_EQ(types->items, (std::vector<std::u16string>{u"Logos", u"Bitmap files (*.bmp)", u"All files"}));
    EXPECT_EQ(types->text, u"Logos") << "nFilterIndex 0 chooses the custom filter";
    // The pattern logo* lets only logo.bmp through among the files.
    EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"[Archive]", u"[Sub]", u"logo.bmp"}));
    EXPECT_TRUE(automation::ChooseItem(dialog, cmb1, u"All files"));
    Open(dialog, u"photo.jpg");
  });
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(ofn_.nFilterIndex, 2u) << "the pairs of lpstrFilter count from 1";
}

TEST_F(OpenFileDialogTest, WhatMustExistIsCheckedWithAWarningThatKeepsTheDialogOpen) {
  // Each case types one name under one set of flags. A case with a warning is then cancelled, so
  // its result is nullptr and the call returns FALSE.
  struct Case {
    DWORD flags;
    const char16_t* typed;
    const char16_t* warning;  // nullptr: the name is given back
    const char16_t* result;
  } cases[] = {
      {OFN_PATHMUSTEXIST, u"Nowhere\\x.bmp", u"Nowhere\\x.bmp\nThe path does not exist.\nCheck the path and try again.", nullptr},
      {OFN_FILEMUSTEXIST, u"Nowhere\\x.bmp", u"Nowhere\\x.bmp\nThe path does not exist.\nCheck the path and try again.", nullptr},
      {OFN_FILEMUSTEXIST, u"missing.bmp", u"missing.bmp\nThe file was not found.\nCheck the file name and try again.", nullptr},
      {OFN_PATHMUSTEXIST, u"missing.bmp", nullptr, u"C:\\Pictures\\missing.bmp"},
      {0, u"Nowhere\\x.bmp", nullptr, u"C:\\Pictures\\Nowhere\\x.bmp"},
      {OFN_PATHMUSTEXIST, u"bad|name.bmp", u"bad|name.bmp\nThe file name is not valid.", nullptr},
      {0, u"Nowhere\\*.bmp", u"Nowhere\\*.bmp\nThe folder does not exist.", nullptr},
  };
  // The cases cover: a missing folder under PATHMUSTEXIST; FILEMUSTEXIST also checking the folder;
  // a missing file allowed by PATHMUSTEXIST alone and joined to C:\Pictures; no flags returning
  // even a missing folder; an invalid character; and a wildcard in a missing folder, which warns
  // even with no flags.
  for (const auto& c : cases) {
    // The typed text is narrowed one unit per character for the trace; the cases use only ASCII.
    SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    // Each case starts with an empty buffer, and a cancelled case must leave it empty.
    file_[0] = 0;
    // Replaces the flags of SetUp, so OFN_PATHMUSTEXIST holds only where the case sets it.
    ofn_.Flags = OFN_HIDEREADONLY | c.flags;
    // The title lets the person find the dialog and becomes the warning box's caption.
    ofn_.lpstrTitle = u"Choose a picture";
    Person([&c] {
      HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Choose a picture");
      ASSERT_NE(dialog, nullptr);
      Open(dialog, c.typed);
      // With no warning expected, the typed name has already ended the dialog with a result.
      if (!c.warning) return;
      HWND box = WaitForBoxOf(dialog);
      ASSERT_NE(box, nullptr);
      auto content = automation::ReadMessageBox(box);
      ASSERT_TRUE(content);
      EXPECT_EQ(content->text, c.warning);
      EXPECT_EQ(content->caption, u"Choose a picture") << "the box has the dialog's title";
      EXPECT_EQ(content->flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
      EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
      EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
      // After the warning the person cancels, so the call returns FALSE for this case.
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_EQ(GetOpenFileNameW(&ofn_), c.result != nullptr);
    EXPECT_EQ(std::u16string(file_), c.result ? c.result : u"");
    // Neither a warning nor the cancel after it counts as an extended error.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    WaitForPerson();
  }
}

// The starting folder comes from a full path in the buffer before lpstrInitialDir. A bare name is
// shown in the name box and listed from lpstrInitialDir. A missing folder, or the bare drive C:,
// falls back to the current folder, which SetUp made C:\.
TEST_F(OpenFileDialogTest, TheStartingFolderAndName) {
  struct Case {
    const char16_t* file;
    const char16_t* initialDir;
    const char16_t* lookIn;
    const char16_t* name;
  } cases[] = {
      {u"", u"C:\\Pictures\\Sub", u"C:\\Pictures\\Sub", u""},
      {u"C:\\Pictures\\Archive\\old.bmp", u"C:\\Pictures\\Sub", u"C:\\Pictures\\Archive", u"old.bmp"},
      {u"logo.bmp", u"C:\\Pictures", u"C:\\Pictures", u"logo.bmp"},
      {u"", u"C:\\Missing", u"C:\\", u""},  // the current folder
      {u"", u"C:", u"C:\\", u""},           // the current folder of drive C:
  };
  for (const auto& c : cases) {
    // Copies the terminating zero too, the +1, so an empty case gives an empty buffer.
    std::char_traits<char16_t>::copy(file_, c.file, std::char_traits<char16_t>::length(c.file) + 1);
    ofn_.lpstrInitialDir = c.initialDir;
    Person([&c] {
      HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(LookIn(dialog), c.lookIn);
      EXPECT_EQ(automation::ReadControl(dialog, cmb13)->text, c.name);
      // Escape cancels, so the buffer must come back as it went in.
      EXPECT_TRUE(automation::PressKey(dialog, VK_ESCAPE));
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(std::u16string(file_), c.file) << "cancel leaves the buffer";
    WaitForPerson();
  }
}

TEST_F(OpenFileDialogTest, ABufferTooSmallCancelAndABadStructure) {
  // Ten WCHARs cannot hold C:\Pictures\logo.bmp.
  ofn_.nMaxFile = 10;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
    ASSERT_NE(dialog, nullptr);
    Open(dialog, u"logo.bmp");
  });
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(file_[0], 21) << "the size needed for C:\\Pictures\\logo.bmp and its zero";
  WaitForPerson();

  // Restores the full buffer so the cancel that follows is not a size error.
  ofn_.nMaxFile = 520;
  file_[0] = 0;
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Open");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelling is no error";
  WaitForPerson();

  // Each of these sizes is refused with CDERR_STRUCTSIZE before any window is made, which the
  // check after the loop confirms.
  for (DWORD size : {0u, 76u, 151u, 153u}) {
    ofn_.lStructSize = size;
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE)) << size;
  }
  EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr) << "no dialog was shown";
}

// The dialog in the machine's user-interface language: English, and Simplified Chinese.
TEST_F(OpenFileDialogTest, APictureOfTheDialog) {
  // Clearing OFN_HIDEREADONLY and adding OFN_SHOWHELP puts the read-only box and the Help button
  // into the picture.
  ofn_.Flags &= ~static_cast<DWORD>(OFN_HIDEREADONLY);
  ofn_.Flags |= OFN_SHOWHELP;
  const struct {
    LANGID language;
    std::u16string title;
    const char* picture;
  } cases[] = {{0x0409, u"Open", "open_file_dialog.png"}, {0x0804, u"\u6253\u5F00", "chinese_open_file_dialog.png"}};
  for (const auto& c : cases) {
    // Reads the current facts and changes only the user-interface language, so the others stay as
    // they were.
    machine::Facts facts = machine::GetFacts();
    facts.uiLanguage = c.language;
    machine_.SetFacts(facts);
    // The machine's root is captured so LooksAsExpected can find the expected picture.
    Person([root = machine_.root(), &c] {
      HWND dialog = automation::WaitForWindow(WC_DIALOG, c.title.c_str());
      ASSERT_NE(dialog, nullptr);
      // Choosing a file fills the name box, so the picture shows a name.
      EXPECT_TRUE(automation::ChooseItem(dialog, lst1, u"logo.bmp"));
      EXPECT_TRUE(LooksAsExpected(dialog, root, c.picture));
      EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn_));
    WaitForPerson();
  }
}

}  // namespace
}  // namespace korla::user::testing
