// For tests: the product's language setting as setup writes it, and the box
// a status program shows when its modules do not load.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/user/automation.h"
#include "platform/win32.h"

namespace korla::sm::testing {

// Sets the product's Language value to a text, or takes the value away
// (the key stays).
inline bool SetLanguageSetting(const std::optional<std::u16string>& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KORLA QX-T7730N Series", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LSTATUS status =
      value ? RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                             static_cast<DWORD>((value->size() + 1) * sizeof(WCHAR)))
            : RegDeleteValueW(key, u"Language");
  RegCloseKey(key);
  return status == ERROR_SUCCESS || (!value && status == ERROR_FILE_NOT_FOUND);
}

// Waits for the box that says the program could not start, captioned
// `caption`, and answers OK as a person would.
inline ::testing::AssertionResult AnswerFailedStart(LPCWSTR caption, DWORD patience) {
  HWND box = automation::WaitForWindow(nullptr, caption, patience);
  if (!box) return ::testing::AssertionFailure() << "no box";
  const auto content = automation::ReadMessageBox(box);
  if (!content || content->text != u"Initialization failed, please re-install the printer driver.")
    return ::testing::AssertionFailure() << "not the box that the start failed";
  if (!automation::AnswerMessageBox(box, IDOK)) return ::testing::AssertionFailure() << "the box takes no OK";
  return ::testing::AssertionSuccess();
}

}  // namespace korla::sm::testing
