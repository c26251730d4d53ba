// Arbitrary custom paper records, as the settings file may hold them, through
// the paper list's label and the sizes put into the DEVMODE.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ui/pages/paper_rules.h"
#include "ui/paper/custom_paper_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CustomPaperRecord paper{};
  std::memcpy(&paper, data, std::min(size, sizeof paper));
  for (bool comma : {false, true}) korla::ui::CustomPaperLabel(paper, u"mm", comma);
  DEVMODEW devmode{};
  korla::ui::SetDevmodeCustomSize(paper, devmode);
  return 0;
}
