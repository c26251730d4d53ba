/*
 * Turns the korla-print argument list into a CommandLine holding the options, at most one document
 * argument, a help flag, or an error message. Parser walks the arguments once and stops at the
 * first error or at help. An option that takes a value consumes the next argument through Value,
 * which advances the shared index. Numbers are checked by Range against fixed bounds, and names
 * are checked by Named against small tables that, for paper and source, also accept a raw printer
 * code.
 */
#include "tools/print-client/print_options.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "platform/kernel/text.h"

namespace korla::print {

// Every option listed here is handled in Parser::Parse, which also accepts -h.
const char kUsage[] =
    "usage: korla-print [options] [test | FILE.pdf | FILE.png | FILE.jpg]\n"
    "Prints the built-in test page (test, the default) or a file on a printer of the\n"
    "machine KORLA_MACHINE names. Options the printer refuses or changes are reported,\n"
    "with what is printed instead. Exit status 0 when the job reached the printer (or the\n"
    "output file), 1 when it did not or the document cannot be read, 2 for a bad argument.\n"
    "  --printer NAME       the printer (else the default printer)\n"
    "  --copies N           copies of the document, 1 to 999\n"
    "  --collate            copies as whole sets (1 2 3, 1 2 3)\n"
    "  --no-collate         copies page by page (1 1, 2 2, 3 3)\n"
    "  --duplex MODE        none, long (turn over the long edge) or short; two-sided printing\n"
    "                       is manual: the printer pauses for the sheets to be turned over\n"
    "  --portrait           the page upright\n"
    "  --landscape          the page turned on its side\n"
    "  --paper NAME|CODE    letter, legal, a4, a5, a6, b5, executive, or a paper code of the printer\n"
    "  --source NAME|CODE   the paper source: auto, manual, or a source code of the printer\n"
    "  --quality DPI        600 or 1200 dots per inch\n"
    "  --scale PERCENT      the size of PDF pages and the test page, 10 to 400 (pictures fill the page)\n"
    "  --media CODE         the media type code\n"
    "  --name TEXT          the job's name (else the document's file name)\n"
    "  --output PATH        a file of the machine (e.g. C:\\job.prn) that takes the printer stream\n"
    "                       instead of the printer's port\n"
    "  --preferences        shows the printer's printing preferences, set from the options above,\n"
    "                       and prints with what they give (Cancel keeps the settings as they were)\n"
    "  --help               this text\n";

namespace {

using Names = std::vector<std::pair<std::string, SHORT>>;

// The order of each table is the order used in the error text built by List. Lookups compare
// against the lowercased argument, so every key must be lowercase.
const Names kDuplexNames = {{"none", DMDUP_SIMPLEX}, {"long", DMDUP_VERTICAL}, {"short", DMDUP_HORIZONTAL}};
// Most entries use DMPAPER constants; two are given as plain codes.
const Names kPaperNames = {{"letter", DMPAPER_LETTER}, {"legal", DMPAPER_LEGAL}, {"a4", DMPAPER_A4},
                           {"a5", DMPAPER_A5},         {"a6", 70},                {"b5", DMPAPER_B5},
                           {"executive", 7}};
const Names kSourceNames = {{"auto", DMBIN_AUTO}, {"manual", DMBIN_MANUAL}};

// The whole string must be a decimal int: "12x", "" and "+3" give nullopt, "-5" gives -5, and a
// value too large for int gives nullopt.
std::optional<int> Number(const std::string& text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// "a, b or c".
std::string List(const Names& names) {
  std::string list;
  // For three names this yields "none, long or short", for one name just that name, and for none
  // an empty string.
  for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i].first;
  return list;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  // Arguments are read left to right, so a later --collate or --no-collate, or a later value for
  // the same option, overrides an earlier one. Any argument starting with "-" that is not listed
  // is an error, and the first bare argument is the document.
  CommandLine Parse() {
    bool documentGiven = false;
    // i_ is a member because Value moves it past the argument it consumes, so the next pass of the
    // loop skips that value.
    for (i_ = 0; i_ < args_.size() && line_.error.empty() && !line_.help; ++i_) {
      const std::string& arg = args_[i_];
      PrintOptions& o = line_.options;
      if (arg == "--help" || arg == "-h") line_.help = true;
      else if (arg == "--printer") Text(&o.printer);
      else if (arg == "--name") Text(&o.documentName);
      else if (arg == "--output") Text(&o.outputFile);
      else if (arg == "--copies") Range(&o.copies, 1, 999);
      else if (arg == "--collate") o.collate = true;
      else if (arg == "--no-collate") o.collate = false;
      else if (arg == "--preferences") o.preferences = true;
      else if (arg == "--portrait") o.orientation = DMORIENT_PORTRAIT;
      else if (arg == "--landscape") o.orientation = DMORIENT_LANDSCAPE;
      else if (arg == "--duplex") Named(&o.duplex, kDuplexNames, false);
      else if (arg == "--paper") Named(&o.paperSize, kPaperNames, true);
      else if (arg == "--source") Named(&o.source, kSourceNames, true);
      else if (arg == "--quality") Range(&o.quality, 1, 32767);
      else if (arg == "--scale") Range(&o.scale, 10, 400);
      else if (arg == "--media") {
        // Range stores a SHORT, so the media code is limited to 0..32767 and then widened to
        // DWORD.
        std::optional<SHORT> media;
        Range(&media, 0, 32767);
        if (media) o.mediaType = static_cast<DWORD>(*media);
      } else if (arg.starts_with("-")) line_.error = arg + ": unknown option (korla-print --help lists them)";
      else if (documentGiven) line_.error = arg + ": only one document can be printed at a time";
      else {
        line_.document = arg;
        documentGiven = true;
      }
    }
    // line_ is moved out, so each Parser is meant for one Parse call, as ParseCommandLine does.
    return std::move(line_);
  }

 private:
  // The option's value, or nullptr (with the error set) when it is missing.
  const std::string* Value() {
    // The next argument is taken even if it starts with "-": "--name --help" names the job
    // "--help".
    if (i_ + 1 < args_.size()) return &args_[++i_];
    line_.error = args_[i_] + " needs a value";
    return nullptr;
  }

  void Text(std::u16string* out) {
    if (const std::string* value = Value()) *out = text::Utf8ToUtf16(*value);
  }

  void Range(std::optional<SHORT>* out, int low, int high) {
    // The option name is read before Value advances i_, so the error message names the option
    // rather than its value.
    const std::string& option = args_[i_];
    const std::string* value = Value();
    if (!value) return;
    const auto number = Number(*value);
    // Example: "--copies 0" fails with "--copies 0: expected a number from 1 to 999".
    if (number && *number >= low && *number <= high) *out = static_cast<SHORT>(*number);
    else line_.error = option + " " + *value + ": expected a number from " + std::to_string(low) + " to " + std::to_string(high);
  }

  void Named(std::optional<SHORT>* out, const Names& names, bool codes) {
    const std::string& option = args_[i_];
    const std::string* value = Value();
    if (!value) return;
    std::string lower = *value;
    // Names are matched case-insensitively; the unchanged value is used for the numeric code and
    // for the error text.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, code] : names)
      if (name == lower) return void(*out = code);
    // A numeric code is accepted only when `codes` is true and the code is in 1..32767. So
    // "--duplex 2" is an error, while "--paper 9" stores code 9.
    if (const auto number = Number(*value); codes && number && *number > 0 && *number <= 32767)
      return void(*out = static_cast<SHORT>(*number));
    line_.error = option + " " + *value + ": expected " + (codes ? List(names) + ", or a code of the printer" : List(names));
  }

  // A reference to the caller's vector, which must outlive the Parser; ParseCommandLine uses a
  // temporary, so this holds there.
  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
  CommandLine line_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) { return Parser(args).Parse(); }

}  // namespace korla::print
