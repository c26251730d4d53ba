// The watermark page of the document sheet, shown through DocumentPropertiesW
// and worked from another thread as a person would, and the helpers its
// tests and those of its editors share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/bmp.h"
#include "platform/user/automation.h"
#include "platform/user/person_test_support.h"
#include "ui/devmode/fixed_text.h"
#include "ui/dll/ui_dll_fixture.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui::testing {

namespace automation = korla::automation;
using automation::testing::AnswerBoxOf;
using automation::testing::ClearThenType;
using automation::testing::WorkDialog;
using automation::testing::WorkDialogOpenedBy;

// A BMP file of 16 x 16 pixels: black on the left, white on the right.
inline std::vector<BYTE> HalfBlackBmp() {
  auto surface = gdi::Surface::Make(16, 16, 24, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) surface->SetRaw(x, y, x < 8 ? 0x000000 : 0xFFFFFF);
  return gdi::WriteBmp(*surface);
}

inline WatermarkData StoredEntry(SHORT index, SHORT type, std::u16string_view name, std::u16string_view file = {}) {
  WatermarkData w{};
  w.Index = index;
  w.Type = type;
  CopyToField(w.Name, name);
  CopyToField(w.Text, name);
  CopyToField(w.Typeface, u"Arial");
  CopyToField(w.FileName, file);
  w.Size = 72;
  w.Transparent = 1;
  w.Scale = 100;
  w.Position = 5;
  w.PosX = w.PosY = 50;
  w.Darkness = 1;
  return w;
}

class WatermarkPageTest : public OfficeSheetTest {
 protected:
  LONG Prompt(const DriverDevmode& input, DriverDevmode& out, const std::function<void(HWND)>& person) {
    return PromptSheet(u"Office", input, out, u"Watermark", person);
  }
  void Store(const WatermarkData& w) {
    CWatermarkStore store;
    ASSERT_EQ(store.ResetFile(), 1);
    ASSERT_EQ(store.SaveItem(w.Name, &w, sizeof w), 1);
  }
  // The built-in entries 0, 1 and 2, as the page's first fill stores them.
  void SeedBuiltIns() {
    Store(StoredEntry(0, 0, u"[No Watermark]"));
    Store(StoredEntry(1, 1, u"Confidential"));
    Store(StoredEntry(2, 1, u"Watermark"));
  }
  void WriteFile(std::u16string_view path, const std::vector<BYTE>& bytes) {
    const auto host = machine_.Host(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Every file named `name` in a folder named Config of drive C.
  std::vector<std::filesystem::path> ConfigCopies(const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.Host(u"C:\\")))
      if (entry.path().filename() == name && entry.path().parent_path().filename() == "Config") found.push_back(entry.path());
    return found;
  }
  std::vector<std::u16string> StoredNames() {
    NameList names;
    CWatermarkStore store;
    const INT count = store.EnumItems(names.Names, static_cast<INT>(kNameListSize));
    std::vector<std::u16string> out;
    for (INT i = 0; i < count; ++i) out.emplace_back(FieldText(names.Names[i]));
    return out;
  }
};

inline void ClickAndAnswer(HWND window, int id, const char16_t* caption, std::u16string_view text, int answer = IDOK) {
  EXPECT_EQ(AnswerBoxOf([window, id] { EXPECT_TRUE(automation::Click(window, id)); }, caption, answer),
            std::u16string(text));
}

// Clicks the upper or lower arrow of a spin control.
inline void ClickSpinArrow(HWND dialog, int id, bool up) {
  const RECT rect = automation::ReadControl(dialog, id)->rect;
  const LONG height = rect.bottom - rect.top;
  EXPECT_TRUE(automation::ClickAt(dialog, POINT{(rect.left + rect.right) / 2, rect.top + (up ? height / 4 : height * 3 / 4)}));
}

// Double-clicks the item `text` of list box `id` of `window`.
inline void DoubleClickItem(HWND window, int id, std::u16string_view text) {
  const auto list = automation::ReadControl(window, id);
  ASSERT_TRUE(list);
  const auto item = std::find(list->items.begin(), list->items.end(), text);
  ASSERT_NE(item, list->items.end());
  const auto row = static_cast<LONG>(item - list->items.begin()) - static_cast<LONG>(SendMessageW(list->handle, LB_GETTOPINDEX, 0, 0));
  const auto height = static_cast<LONG>(SendMessageW(list->handle, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_TRUE(automation::DoubleClickAt(list->handle, POINT{4, row * height + height / 2}));
}

}  // namespace korla::ui::testing
