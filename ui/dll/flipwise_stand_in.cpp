// Stands in for the manual-duplex guide in tests: appends the command line it
// was started with to C:\flipwise-starts.txt of its machine.
#include <fstream>

#include "platform/kernel/machine.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"

int main() {
  const auto path = korla::machine::MapPath(u"C:\\flipwise-starts.txt");
  if (!path) return 1;
  std::ofstream(*path, std::ios::app) << korla::text::Utf16ToUtf8(GetCommandLineW()) << "\n";
  return 0;
}
