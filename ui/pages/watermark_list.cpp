#include "ui/pages/watermark_list.h"

#include <string>

#include "ui/devmode/devmode_defaults.h"
#include "ui/devmode/fixed_text.h"
#include "ui/lang/lang_string.h"
#include "ui/settings/settings_stores.h"

namespace korla::ui {
namespace {

constexpr UINT kNoWatermarkNameId = 146;

WatermarkData TextEntry(SHORT index, std::u16string_view text) {
  WatermarkData w{};
  w.Index = index;
  w.Type = 1;
  CopyToField(w.Name, text);
  CopyToField(w.Text, text);
  CopyToField(w.Typeface, u"Arial");
  w.Size = 114;
  w.Transparent = 1;
  w.Angle = 45;
  w.Position = 5;
  w.FaceChosen = 1;
  w.PosX = 50;
  w.PosY = 50;
  w.Darkness = 1;
  return w;
}

WatermarkData NewEntry(SHORT type) {
  WatermarkData w{};
  w.Index = 3;
  w.Type = type;
  CopyToField(w.Name, u"<New>");
  if (type == 1) {
    CopyToField(w.Text, u"<New>");
    CopyToField(w.Typeface, kDefaultTypeface);
    w.PosX = 50;
    w.PosY = 50;
  } else {
    w.Scale = 100;
  }
  w.Size = 72;
  w.Transparent = 1;
  w.Position = 5;
  w.FaceChosen = 1;
  w.Darkness = 1;
  return w;
}

}  // namespace

WatermarkData BuiltInWatermark(int index) {
  switch (index) {
    case 0: return NoWatermarkEntry();
    case 1: return TextEntry(1, u"Confidential");
    case 2: return TextEntry(2, u"Watermark");
    case 3: return NewEntry(1);
    default: return NewEntry(2);
  }
}

std::vector<WatermarkData> ReadWatermarkList(HMODULE language) {
  CWatermarkStore store;
  if (store.GetItemCount() <= 0) {
    store.ResetFile();
    for (int index = 0; index < 3; ++index) {
      WatermarkData entry = BuiltInWatermark(index);
      if (index == 0) {
        WCHAR name[32];
        LoadLangString(language, kNoWatermarkNameId, name, 32);
        CopyToField(entry.Name, FieldText(name));
      }
      store.SaveItem(entry.Name, &entry, sizeof entry);
    }
  }
  NameList names;
  const INT count = store.EnumItems(names.Names, static_cast<INT>(kNameListSize));
  std::vector<WatermarkData> list;
  for (INT i = 0; i < count && i < static_cast<INT>(kNameListSize); ++i) {
    WatermarkData entry{};
    if (store.ReadItem(names.Names[i], &entry, sizeof entry)) list.push_back(entry);
  }
  return list;
}

}  // namespace korla::ui
