// Wardlet.dat as anybody may have written it: whatever it holds, what the
// pop-up shows stays within its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "SM/ShowDlg/status_view.h"
#include "platform/testing/temp_machine.h"

namespace {

template <std::size_t N>
void ExpectEnded(const WCHAR (&field)[N]) {
  if (std::u16string_view(field, N).find(u'\0') == std::u16string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static korla::testing::TempMachine machine;
  constexpr char16_t kDataFile[] = u"C:\\Wardlet.dat";
  std::ofstream(machine.Host(kDataFile), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto view = korla::showdlg::ReadStatusView(kDataFile, u"P1", size % 2 == 1);
  ExpectEnded(view.texts.title);
  ExpectEnded(view.texts.text);
  ExpectEnded(view.texts.tonerText);
  return 0;
}
