// Arbitrary bytes (UTF-8) as a batch file, run for a bounded number of lines
// against files that exist by the parity of their names' length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kernel/text.h"
#include "platform/shell/batch_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > korla::shell::kMaxBatchBytes) return 0;
  const auto lines = korla::shell::ParseBatch(korla::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!lines) return 0;
  const korla::shell::BatchActions actions{
      .exists = [](const std::u16string& name) { return name.size() % 2 == 1; },
      .remove = [](const std::u16string&) {},
      .batchGone = [] { return false; },
      .yield = [] {},
  };
  korla::shell::RunBatch(*lines, actions, 10000);
  return 0;
}
