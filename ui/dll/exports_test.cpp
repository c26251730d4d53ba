// The deliverable's surface: exactly the driver interface's entry points
// (and DllMain, which the loader calls).
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// The names of the defined global symbols of a shared object's dynamic table.
std::set<std::string> DefinedDynamicSymbols(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    for (std::size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s)
      if (symbols[s].st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbols[s].st_info) != STB_LOCAL)
        names.insert(strings + symbols[s].st_name);
  }
  return names;
}

// The driver interface, and the resource image that every module of ours
// carries (its manifest) for the module loader.
TEST(Exports, OnlyTheDriverInterface) {
  const std::set<std::string> expected{"DllCanUnloadNow",
                                       "DllMain",
                                       "DevQueryPrintEx",
                                       "DrvConvertDevMode",
                                       "DrvDeviceCapabilities",
                                       "DrvDevicePropertySheets",
                                       "DrvDocumentEvent",
                                       "DrvDocumentPropertySheets",
                                       "DrvDriverEvent",
                                       "DrvPrinterEvent",
                                       "DrvUpgradePrinter",
                                       "MxdcGetPDEVAdjustment",
                                       "korla_resource_image",
                                       "korla_resource_image_size"};
  EXPECT_EQ(DefinedDynamicSymbols(MQ4870UI_DLL), expected);
}

}  // namespace
