// The machine's clipboard through its functions: opened by one window at a
// time, owning the memory blocks put there, each text format standing in for
// the others.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/memory.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/clipboard.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// TearDown closes the clipboard and destroys the window, so a test that stops early does not leave
// the clipboard open for the next.
class ClipboardTest : public korla::testing::MachineTest {
 protected:
  void TearDown() override {
    CloseClipboard();
    if (window_) DestroyWindow(window_);
  }
  HWND window_ = MakeWindow(u"Copier");
};

// The block is movable, so its address comes only from GlobalLock, which must be matched with
// GlobalUnlock.
HGLOBAL Block(const void* data, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  return block;
}

// All GlobalSize bytes, including the terminating zero, so comparisons also check the terminator.
std::string BytesOf(HANDLE block) {
  std::string bytes(GlobalSize(block), '\0');
  std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
  GlobalUnlock(block);
  return bytes;
}

TEST_F(ClipboardTest, TextPutThereIsThereInEveryTextFormat) {
  ASSERT_TRUE(OpenClipboard(window_));
  ASSERT_TRUE(EmptyClipboard());
  // sizeof counts the terminating zero: six characters and a zero make 7 char16_t, a block of 14
  // bytes.
  const char16_t unicode[] = u"Caf\u00e9 \u2713";
  HGLOBAL given = Block(unicode, sizeof unicode);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, given), given);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), given) << "the clipboard keeps the block it was given";
  HANDLE ansi = GetClipboardData(CF_TEXT);
  ASSERT_NE(ansi, nullptr);
  // The check mark has no character in that code page and comes out as '?', giving six bytes plus
  // the zero.
  EXPECT_EQ(BytesOf(ansi), std::string("Caf\xE9 ?", 6) + '\0') << "in the ANSI code page, 1252";
  EXPECT_EQ(GetClipboardData(CF_TEXT), ansi) << "one block per format while the contents stay";
  EXPECT_EQ(BytesOf(GetClipboardData(CF_OEMTEXT)), std::string("Caf\x82 ?", 6) + '\0') << "in the OEM code page, 437";
  ASSERT_TRUE(CloseClipboard());
  for (UINT format : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) EXPECT_TRUE(IsClipboardFormatAvailable(format)) << format;
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  // Read after CloseClipboard, this shows that closing keeps the contents.
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"Caf\u00e9 \u2713"));

  ASSERT_TRUE(OpenClipboard(window_));
  ASSERT_TRUE(EmptyClipboard());
  // Cleared first, so the next check sees the error GlobalSize sets and not an older one.
  SetLastError(0);
  EXPECT_EQ(GlobalSize(given), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "emptying frees the blocks the clipboard owned";
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // Three bytes and the zero that sizeof counts; the Unicode text made from them must decode each
  // 0xE9 as é.
  const char narrow[] = "\xE9t\xE9";
  SetClipboardData(CF_TEXT, Block(narrow, sizeof narrow));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"\u00e9t\u00e9");
  GlobalUnlock(wide);
}

// Any process may put text of no bytes at all there; the other text formats
// made from it are empty text.
TEST_F(ClipboardTest, EmptyTextStandsForEmptyTextInTheOtherFormats) {
  ASSERT_TRUE(OpenClipboard(window_));
  ASSERT_TRUE(EmptyClipboard());
  // A block of zero bytes with no terminator at all; it is still accepted.
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block(u"", 0)), nullptr);
  for (UINT format : {CF_TEXT, CF_OEMTEXT}) {
    HANDLE text = GetClipboardData(format);
    ASSERT_NE(text, nullptr) << format;
    // Each made format holds only its terminating zero.
    EXPECT_EQ(BytesOf(text), std::string(1, '\0')) << format;
  }
}

TEST_F(ClipboardTest, OneWindowHasItOpenAtATime) {
  // Nothing has opened the clipboard yet, so closing it fails.
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x1234)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  ASSERT_TRUE(OpenClipboard(window_));
  // Opening it again from the same thread succeeds while it is still open.
  EXPECT_TRUE(OpenClipboard(window_)) << "its own thread may open it again";
  // While this thread holds it open, another thread can neither open, empty nor set text.
  std::thread([] {
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(automation::SetClipboardText(u"elsewhere"));
  }).join();
  ASSERT_TRUE(CloseClipboard());

  std::thread([] {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    const char16_t text[] = u"ownerless";
    HGLOBAL block = Block(text, sizeof text);
    // The set fails and the block stays the caller's, hence the GlobalFree below.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr) << "emptied without a window, the clipboard has no owner";
    GlobalFree(block);
    EXPECT_TRUE(CloseClipboard());
  }).join();
  // Once the clipboard is closed, automation can set and read the text again.
  EXPECT_TRUE(automation::SetClipboardText(u"set"));
  EXPECT_EQ(automation::ClipboardText(), std::u16string(u"set"));
}

}  // namespace
}  // namespace korla::user::testing
