// Saves watermarks into the machine's settings file, for the concurrency test:
//   watermark_store_writer <name prefix>
// Saves 25 entries named <prefix>0 .. <prefix>24.
#include <string>

#include "platform/kernel/text.h"
#include "ui/devmode/devmode_defaults.h"
#include "ui/settings/settings_stores.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string prefix = argv[1];
  korla::ui::CWatermarkStore store;
  WatermarkData entry = korla::ui::NoWatermarkEntry();
  for (int i = 0; i < 25; ++i) {
    const std::u16string name = korla::text::Utf8ToUtf16(prefix + std::to_string(i));
    if (store.SaveItem(name.c_str(), &entry, sizeof entry) != 1) return 1;
  }
  return 0;
}
