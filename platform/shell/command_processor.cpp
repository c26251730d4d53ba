// cmd.exe of the machine: "cmd /c BATCH" runs a batch file (see
// batch_script.h) and ends; it is what ShellExecuteW opens a .bat or .cmd
// file with. Every name goes through the machine's file functions, so a batch
// reaches no file outside the machine. Nothing else is offered: another
// command ends with 9009, as cmd ends for a command it does not know. The
// batch's messages go to the standard error stream.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "platform/shell/batch_script.h"

namespace {

using korla::text::EqualsNoCase;

constexpr int kUnknownCommand = 9009;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

void Say(std::string_view message) { std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data()); }

// The first word of `text`, quoted or up to a blank; `rest` gets what follows it.
std::u16string_view FirstWord(std::u16string_view text, std::u16string_view* rest) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.remove_prefix(start);
  std::size_t end;
  std::u16string_view word;
  if (!text.empty() && text[0] == u'"') {
    end = text.find(u'"', 1);
    word = text.substr(1, end == std::u16string_view::npos ? end : end - 1);
    end = end == std::u16string_view::npos ? text.size() : end + 1;
  } else {
    end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    word = text.substr(0, end);
  }
  *rest = text.substr(end);
  return word;
}

// The command after /c (or /k), its quotes treated as cmd treats them: kept
// when there are exactly two around an existing file's name with a blank in
// it, else the first and the last quote dropped.
std::optional<std::u16string> CommandOf(std::u16string_view line) {
  std::u16string_view rest;
  FirstWord(line, &rest);  // the program
  for (;;) {
    const std::u16string_view word = FirstWord(rest, &rest);
    if (word.empty()) return std::nullopt;
    if (EqualsNoCase(word, u"/c") || EqualsNoCase(word, u"/k")) break;
    if (word[0] != u'/') return std::nullopt;
  }
  while (!rest.empty() && IsBlank(rest[0])) rest.remove_prefix(1);
  std::u16string command(rest);
  if (command.empty() || command[0] != u'"') return command;
  const std::size_t last = command.rfind(u'"');
  const std::u16string_view between = std::u16string_view(command).substr(1, last - 1);
  const bool keep = last > 0 && between.find_first_of(u"\"&<>()@^|") == std::u16string_view::npos &&
                    between.find_first_of(u" \t") != std::u16string_view::npos &&
                    GetFileAttributesW(std::u16string(between).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!keep) {
    if (last > 0) command.erase(last, 1);
    command.erase(0, 1);
  }
  return command;
}

// The batch file's text, from the machine's ANSI code page; nullopt when it
// cannot be read or is too large.
std::optional<std::u16string> ReadBatch(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  std::string bytes;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<std::size_t>(size.QuadPart) <= korla::shell::kMaxBatchBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  }
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return korla::text::FromAnsi(bytes);
}

}  // namespace

int main() {
  const auto command = CommandOf(korla::text::View(GetCommandLineW()));
  if (!command) {
    Say("This command processor runs only \"cmd /c BATCH-FILE\".");
    return 1;
  }
  std::u16string_view rest;
  const std::u16string batch(FirstWord(*command, &rest));
  if (!korla::shell::IsBatchFileName(batch)) {
    Say("'" + korla::text::Utf16ToUtf8(batch) + "' is not recognized as an internal or external command, operable program or batch file.");
    return kUnknownCommand;
  }
  const auto text = ReadBatch(batch);
  const auto lines = text ? korla::shell::ParseBatch(*text) : std::nullopt;
  if (!lines) {
    Say(text ? "The input line is too long." : "The batch file cannot be found or read.");
    return 1;
  }
  const korla::shell::BatchActions actions{
      .exists = [](const std::u16string& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; },
      .remove = [](const std::u16string& name) { DeleteFileW(name.c_str()); },
      .batchGone = [&batch] { return GetFileAttributesW(batch.c_str()) == INVALID_FILE_ATTRIBUTES; },
      .yield = [] { Sleep(1); },
  };
  switch (korla::shell::RunBatch(*lines, actions)) {
    case korla::shell::BatchEnd::kLabelMissing:
      Say("The system cannot find the batch label specified.");
      return 1;
    case korla::shell::BatchEnd::kBatchGone:
      Say("The batch file cannot be found.");
      return 1;
    default:
      return 0;
  }
}
