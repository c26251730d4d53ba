#include "ui/paper/custom_papers.h"

#include <algorithm>

#include "ui/settings/settings_stores.h"

namespace korla::ui {

std::vector<CustomPaperRecord> ReadCustomPapers() {
  CCustomPaperStore store;
  std::vector<CustomPaperRecord> papers;
  INT count = store.EnumItems(nullptr, 0);
  if (count <= 0) return papers;
  NameList names;
  count = store.EnumItems(names.Names, static_cast<INT>(std::min<std::size_t>(static_cast<std::size_t>(count), kNameListSize)));
  for (INT i = 0; i < count; ++i) {
    CustomPaperRecord paper{};
    if (store.ReadItem(names.Names[i], &paper, sizeof paper)) papers.push_back(paper);
  }
  return papers;
}

}  // namespace korla::ui
