// The resources a script describes, compiled to their stored bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korla::rescomp {

// A resource type or name: a number, or a text.
struct Name {
  std::optional<std::uint16_t> id;
  std::u16string text;
  bool operator==(const Name&) const = default;
};

struct Resource {
  Name type;
  Name name;
  std::uint16_t language = 0;
  std::vector<std::byte> data;
};

struct Script {
  std::vector<Resource> resources;
  std::vector<std::filesystem::path> files;  // the files the script refers to
};

// A fault in a script, with the line where it lies.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Compiles a script; files are looked up relative to `folder`.
Script CompileScript(std::string_view text, const std::filesystem::path& folder);

}  // namespace korla::rescomp
