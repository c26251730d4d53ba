// The lines of one INI file, read and changed as the profile functions do.
//
// Lines keep their text unless changed, so comments, blank lines and lines
// the functions do not understand survive a write. Section and key names
// compare without case; the first section of a name is the one read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korla::profile {

class Document {
 public:
  // Lines end at "\n" with an optional "\r" before it.
  static Document Parse(std::u16string_view content);
  // Lines joined with "\r\n".
  std::u16string Serialize() const;

  std::vector<std::u16string> SectionNames() const;
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  // The entries of a section as they stand ("key=value"), without comments.
  std::vector<std::u16string> SectionLines(std::u16string_view section) const;
  // A key's value: trimmed, one pair of surrounding quotes removed.
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;

  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  void DeleteSection(std::u16string_view section);
  // Replaces the section's lines with `lines` (the section is made when missing).
  void ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines);

 private:
  enum class Kind { kOther, kSection, kEntry };
  struct Line {
    Kind kind = Kind::kOther;
    std::u16string text;   // the line as in the file
    std::u16string name;   // section name or key, trimmed
    std::u16string value;  // an entry's value, trimmed
  };
  static Line Classify(std::u16string text);
  // The index of the first header named `section`, or npos.
  std::size_t FindSection(std::u16string_view section) const;
  // The entries of the first section named `section`, in file order.
  std::vector<const Line*> Entries(std::u16string_view section) const;
  // One past the last line of the section whose header is at `header`.
  std::size_t SectionEnd(std::size_t header) const;
  // Inserts a header for `section` at the end and returns its index.
  std::size_t AppendSection(std::u16string_view section);

  std::vector<Line> lines_;
};

}  // namespace korla::profile
