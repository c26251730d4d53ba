/*
 * Builds the DEVMODE a Windows print job uses. PrinterDevmode gets the driver's default DEVMODE,
 * merged with the user's per-user preferences when there are any. Chooser::Choose writes each
 * requested option into its public part, setting the field's dmFields bit, and hands the result
 * back to DocumentPropertiesW for the driver to merge. Offer holds what the driver reports for
 * papers, sources and resolutions, so a value the printer lacks is dropped before the merge, and a
 * value the merge changed is reported after it. Each refusal or change becomes a line in the
 * notes; the preferences dialog, when asked for, runs last, on the merged result.
 */
#include "tools/print-client/printer_settings.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/spooler/winspool.h"

namespace korla::print {
namespace {

// What the printer offers for one choice, asked of its driver through DeviceCapabilitiesW.
class Offer {
 public:
  // `codes` lists the values (WORD each, or LONG pairs for resolutions); `names` their names in slots of `nameChars`.
  Offer(const std::u16string& printer, WORD codes, WORD names, int nameChars) {
    // With a null output buffer the call only returns how many values there are; the second call
    // below fetches them. A failed count, or one over 1000, leaves codes_ empty, which Has treats
    // as accepting every value.
    const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, codes, nullptr, nullptr);
    if (count <= 0 || count > 1000) return;
    // Resolutions come as a pair of LONGs per entry; only the first of each pair is kept, so Has
    // and Describe compare against that value alone.
    if (codes == DC_ENUMRESOLUTIONS) {
      std::vector<LONG> pairs(static_cast<std::size_t>(count) * 2);
      DeviceCapabilitiesW(printer.c_str(), nullptr, codes, reinterpret_cast<LPWSTR>(pairs.data()), nullptr);
      for (int i = 0; i < count; ++i) codes_.push_back(static_cast<int>(pairs[static_cast<std::size_t>(i) * 2]));
    } else {
      std::vector<WORD> words(static_cast<std::size_t>(count));
      DeviceCapabilitiesW(printer.c_str(), nullptr, codes, reinterpret_cast<LPWSTR>(words.data()), nullptr);
      codes_.assign(words.begin(), words.end());
    }
    // Names are kept only when the driver reports exactly as many as codes, so names_ lines up
    // index for index with codes_. Each name sits in a fixed slot of nameChars characters; the
    // buffer is zero-filled with one zero more, and a name runs to its first zero or to the end of
    // its slot.
    if (names == 0 || DeviceCapabilitiesW(printer.c_str(), nullptr, names, nullptr, nullptr) != count) return;
    std::vector<WCHAR> slots(static_cast<std::size_t>(count) * static_cast<std::size_t>(nameChars) + 1, 0);
    DeviceCapabilitiesW(printer.c_str(), nullptr, names, slots.data(), nullptr);
    for (int i = 0; i < count; ++i) {
      const WCHAR* slot = slots.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(nameChars);
      names_.push_back(text::Utf16ToUtf8(std::u16string(slot, std::find(slot, slot + nameChars, u'\0'))));
    }
  }

  // An empty list means the driver told nothing, and then no value is refused.
  bool Has(int code) const { return codes_.empty() || std::ranges::find(codes_, code) != codes_.end(); }

  // "Letter (1)" when the driver names the code, else the number.
  std::string Describe(int code) const {
    const auto at = std::ranges::find(codes_, code);
    // With codes_ {1, 9} and names {"Letter", "A4"}, Describe(9) gives "A4 (9)" and Describe(5)
    // gives "5".
    if (at == codes_.end() || names_.size() != codes_.size()) return std::to_string(code);
    return names_[static_cast<std::size_t>(at - codes_.begin())] + " (" + std::to_string(code) + ")";
  }

  // The first few values, and how many more there are.
  std::string List() const {
    constexpr std::size_t kShown = 6;
    std::string list;
    // With nine codes this describes the first six, then adds " and 3 more".
    for (std::size_t i = 0; i < std::min(codes_.size(), kShown); ++i) list += (i ? ", " : "") + Describe(codes_[i]);
    if (codes_.size() > kShown) list += " and " + std::to_string(codes_.size() - kShown) + " more";
    return list;
  }

 private:
  std::vector<int> codes_;
  std::vector<std::string> names_;
};

// One choice: the option that made it, the field and its bit, and what names its values.
template <typename Field>
struct Choice {
  // asked is empty when the option was not given or when Offered dropped it; offer, when set,
  // names the values in notes, otherwise they are shown as numbers.
  const char* option;
  std::optional<Field> asked;
  Field DEVMODEW::*field;
  DWORD flag;
  const Offer* offer = nullptr;
};

// The user's printing preferences (the per-user defaults, level 9), empty when the user has none.
std::vector<BYTE> UserPreferences(HANDLE printer) {
  // The first call only reports the size needed; the buffer is made at least one PRINTER_INFO_9W,
  // so a zero size still leaves room for the struct.
  DWORD needed = 0;
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_9W)));
  if (!GetPrinterW(printer, 9, info.data(), static_cast<DWORD>(info.size()), &needed)) return {};
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode;
  if (!dm) return {};
  // pDevMode points into info, which is freed on return, so the DEVMODE is copied out together
  // with its dmDriverExtra private bytes.
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  return {bytes, bytes + dm->dmSize + dm->dmDriverExtra};
}

// What a document starts from: the user's printing preferences, else the printer's defaults.
std::vector<BYTE> PrinterDevmode(HANDLE printer, std::u16string name) {
  // With no buffers and mode 0, the call returns the whole DEVMODE size, private part included;
  // anything smaller than a DEVMODEW counts as no settings.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
  std::vector<BYTE> devmode(static_cast<std::size_t>(size)), preferences = UserPreferences(printer);
  auto* input = preferences.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(preferences.data());
  // When there are preferences, DM_IN_BUFFER has the driver merge them into its defaults before
  // writing the output.
  if (DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), input,
                          DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0)) != IDOK)
    return {};
  return devmode;
}

// Works for a single Choose call: settings_ is moved out on every return, so each Chooser is used
// once, as ChooseSettings does. options_ is held by reference and must outlive it.
class Chooser {
 public:
  Chooser(HANDLE printer, const std::u16string& name, const PrintOptions& options) : printer_(printer), name_(name), options_(options) {}

  PrinterSettings Choose() {
    settings_.devmode = PrinterDevmode(printer_, name_);
    if (settings_.devmode.empty()) {
      if (AnyChoice()) settings_.notes.push_back("the printer's driver gave no settings: the page options are left out");
      return std::move(settings_);
    }
    // Only the public DEVMODEW is copied out, and the private part stays in settings_.devmode.
    // before keeps the starting values that notes name as what prints instead.
    DEVMODEW chosen;
    std::memcpy(&chosen, settings_.devmode.data(), sizeof chosen);
    const DEVMODEW before = chosen;
    // Values the printer does not offer are not asked for at all.
    Offer papers(name_, DC_PAPERS, DC_PAPERNAMES, 64), sources(name_, DC_BINS, DC_BINNAMES, 24),
        resolutions(name_, DC_ENUMRESOLUTIONS, 0, 0);
    auto paper = Offered(options_.paperSize, papers, "--paper", before.dmPaperSize, "paper");
    auto source = Offered(options_.source, sources, "--source", before.dmDefaultSource, "source");
    auto quality = Offered(options_.quality, resolutions, "--quality", before.dmPrintQuality, "quality");
    std::optional<SHORT> collate;
    // The bool option becomes the DMCOLLATE constant that the field holds.
    if (options_.collate) collate = static_cast<SHORT>(*options_.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    const Choice<SHORT> choices[] = {
        {"--copies", options_.copies, &DEVMODEW::dmCopies, DM_COPIES},
        {"--collate", collate, &DEVMODEW::dmCollate, DM_COLLATE},
        {"--duplex", options_.duplex, &DEVMODEW::dmDuplex, DM_DUPLEX},
        {"--portrait/--landscape", options_.orientation, &DEVMODEW::dmOrientation, DM_ORIENTATION},
        {"--paper", paper, &DEVMODEW::dmPaperSize, DM_PAPERSIZE, &papers},
        {"--source", source, &DEVMODEW::dmDefaultSource, DM_DEFAULTSOURCE, &sources},
        {"--quality", quality, &DEVMODEW::dmPrintQuality, DM_PRINTQUALITY},
        {"--scale", options_.scale, &DEVMODEW::dmScale, DM_SCALE},
    };
    // dmMediaType is a DWORD, so it needs its own Choice type and cannot sit in the SHORT array.
    const Choice<DWORD> media{"--media", options_.mediaType, &DEVMODEW::dmMediaType, DM_MEDIATYPE};
    for (const auto& choice : choices) Set(chosen, choice);
    Set(chosen, media);

    // merged keeps the driver's private bytes after the edited public part; input is a separate
    // copy, so the driver reads one buffer and writes the other.
    std::vector<BYTE> merged = settings_.devmode;
    std::memcpy(merged.data(), &chosen, sizeof chosen);
    std::vector<BYTE> input = merged;
    if (DocumentPropertiesW(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(merged.data()),
                            reinterpret_cast<DEVMODEW*>(input.data()), DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
      settings_.notes.push_back("the printer's driver refused the options: printing with its own settings");
      return std::move(settings_);
    }
    DEVMODEW result;
    std::memcpy(&result, merged.data(), sizeof result);
    // Reading the driver's output back turns any value it changed into a note.
    for (const auto& choice : choices) Compare(result, choice);
    Compare(result, media);
    settings_.devmode = std::move(merged);
    // The dialog runs after the merge, so it starts from, and can replace, the merged settings.
    if (options_.preferences) ShowPreferences();
    return std::move(settings_);
  }

 private:
  // The printer's preferences, showing the settings so far; OK gives the settings to print with.
  void ShowPreferences() {
    std::vector<BYTE> input = settings_.devmode, output(settings_.devmode.size());
    const LONG answer = DocumentPropertiesW(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(output.data()),
                                            reinterpret_cast<DEVMODEW*>(input.data()),
                                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    // Any answer other than OK keeps the merged settings; only the note tells cancel apart from
    // failure.
    if (answer == IDOK)
      settings_.devmode = std::move(output);
    else if (answer == IDCANCEL)
      settings_.notes.push_back("printing preferences cancelled: printing with the settings as they were");
    else
      settings_.notes.push_back("the printer's preferences could not be shown: printing with the settings as they were");
  }

  bool AnyChoice() const {
    const PrintOptions& o = options_;
    return o.copies || o.collate || o.duplex || o.orientation || o.paperSize || o.quality || o.source || o.scale || o.mediaType;
  }

  // The choice when the printer offers it; else nothing, with a note of what prints instead.
  std::optional<SHORT> Offered(std::optional<SHORT> asked, const Offer& offer, const char* option, SHORT current, const char* what) {
    // A value not asked for passes through unchanged. A refused one is noted against the printer's
    // list and the value from before, as in "--paper 999: the printer has no such paper (it has
    // ...); printing with Letter (1) instead".
    if (!asked || offer.Has(*asked)) return asked;
    settings_.notes.push_back(std::string(option) + " " + std::to_string(*asked) + ": the printer has no such " + what + " (it has " +
                              offer.List() + "); printing with " + offer.Describe(current) + " instead");
    return std::nullopt;
  }

  // The dmFields bit marks the field as set, so the driver's merge takes the value rather than
  // keeping its own.
  template <typename Field>
  static void Set(DEVMODEW& dm, const Choice<Field>& choice) {
    if (!choice.asked) return;
    dm.*choice.field = *choice.asked;
    dm.dmFields |= choice.flag;
  }

  // Quality's Choice carries no offer, so its notes show bare numbers.
  template <typename Field>
  void Compare(const DEVMODEW& result, const Choice<Field>& choice) {
    if (!choice.asked || result.*choice.field == *choice.asked) return;
    auto describe = [&](int value) { return choice.offer ? choice.offer->Describe(value) : std::to_string(value); };
    settings_.notes.push_back(std::string(choice.option) + " " + describe(static_cast<int>(*choice.asked)) +
                              ": the printer's driver changed it; printing with " +
                              describe(static_cast<int>(result.*choice.field)) + " instead");
  }

  HANDLE printer_;
  std::u16string name_;
  const PrintOptions& options_;
  PrinterSettings settings_;
};

}  // namespace

PrinterSettings ChooseSettings(HANDLE printer, const std::u16string& name, const PrintOptions& options) {
  return Chooser(printer, name, options).Choose();
}

}  // namespace korla::print
