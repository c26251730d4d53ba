// korla-print: prints a document through GDI on a printer of the machine
// (the one KORLA_MACHINE names), the way an application does.
//   korla-print [options] [test | FILE.png | FILE.jpg | FILE.pdf]
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "platform/kernel/text.h"
#include "tools/print-client/print_job.h"

namespace {

using korla::print::PrintOptions;

int Usage() {
  std::cerr << "usage: korla-print [options] [test | FILE.png | FILE.jpg | FILE.pdf]\n"
               "  --printer NAME        the printer (else the default printer)\n"
               "  --copies N            copies\n"
               "  --collate, --no-collate\n"
               "  --duplex none|long|short\n"
               "  --portrait, --landscape\n"
               "  --paper letter|legal|a4|a5|b5|NUMBER\n"
               "  --quality DPI         print quality (e.g. 600 or 1200)\n"
               "  --source upper|manual|auto|NUMBER\n"
               "  --scale PERCENT\n"
               "  --media NUMBER        media type\n"
               "  --name TEXT           document name\n"
               "  --output PATH         a file of the machine for the job instead of the printer's port\n";
  return 2;
}

// A named choice or a number; nullopt for neither.
std::optional<SHORT> Choice(const std::string& value, const std::map<std::string, SHORT>& names) {
  if (auto it = names.find(value); it != names.end()) return it->second;
  try {
    std::size_t used = 0;
    int number = std::stoi(value, &used);
    if (used == value.size() && number >= -32768 && number <= 32767) return static_cast<SHORT>(number);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

bool Parse(int argc, char** argv, PrintOptions* options, std::string* input) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    auto choice = [&](std::optional<SHORT>* field, const std::map<std::string, SHORT>& names) {
      std::string v;
      if (!value(&v)) return false;
      *field = Choice(v, names);
      return field->has_value();
    };
    std::string text;
    if (arg == "--printer" && value(&text)) options->printer = korla::text::Utf8ToUtf16(text);
    else if (arg == "--name" && value(&text)) options->documentName = korla::text::Utf8ToUtf16(text);
    else if (arg == "--output" && value(&text)) options->outputFile = korla::text::Utf8ToUtf16(text);
    else if (arg == "--copies") { if (!choice(&options->copies, {}) || *options->copies < 1) return false; }
    else if (arg == "--collate") options->collate = true;
    else if (arg == "--no-collate") options->collate = false;
    else if (arg == "--portrait") options->orientation = DMORIENT_PORTRAIT;
    else if (arg == "--landscape") options->orientation = DMORIENT_LANDSCAPE;
    else if (arg == "--duplex") { if (!choice(&options->duplex, {{"none", DMDUP_SIMPLEX}, {"long", DMDUP_VERTICAL}, {"short", DMDUP_HORIZONTAL}})) return false; }
    else if (arg == "--paper") { if (!choice(&options->paperSize, {{"letter", DMPAPER_LETTER}, {"legal", DMPAPER_LEGAL}, {"a4", DMPAPER_A4}, {"a5", DMPAPER_A5}, {"b5", DMPAPER_B5}})) return false; }
    else if (arg == "--quality") { if (!choice(&options->quality, {})) return false; }
    else if (arg == "--source") { if (!choice(&options->source, {{"upper", DMBIN_UPPER}, {"manual", DMBIN_MANUAL}, {"auto", DMBIN_AUTO}})) return false; }
    else if (arg == "--scale") { if (!choice(&options->scale, {}) || *options->scale < 1) return false; }
    else if (arg == "--media") {
      std::optional<SHORT> media;
      if (!choice(&media, {}) || *media < 0) return false;
      options->mediaType = static_cast<DWORD>(*media);
    } else if (arg.rfind("--", 0) != 0 && input->empty()) *input = arg;
    else return false;
  }
  if (input->empty()) *input = "test";
  return true;
}

std::unique_ptr<korla::print::Document> Open(const std::string& input, std::string* error) {
  if (input == "test") return korla::print::TestDocument();
  std::ifstream in(input, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  if (!in && in.gcount() == 0) {
    *error = "cannot read the file";
    return nullptr;
  }
  if (in.gcount() == 4 && std::memcmp(magic, "%PDF", 4) == 0) {
    auto pdf = korla::print::PdfDocument::Open(input, error);
    return pdf ? korla::print::PdfPages(std::move(pdf)) : nullptr;
  }
  auto image = korla::print::ReadImage(input, error);
  return image ? korla::print::ImageDocument(std::move(*image)) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  PrintOptions options;
  std::string input;
  if (!Parse(argc, argv, &options, &input)) return Usage();
  std::string error;
  auto document = Open(input, &error);
  if (!document) {
    std::cerr << "korla-print: " << input << ": " << error << "\n";
    return 1;
  }
  return korla::print::PrintDocument(*document, options, std::cout, std::cerr);
}
