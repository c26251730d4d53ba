// Batch files as the machine's command processor (cmd.exe) runs them: what a
// program's self-removal batch needs and no more.
//
// A line is a label (":name"), "rem", "del"/"erase" with file names,
// "goto label" ("goto :eof" ends the batch), or
// "if [not] exist NAME <command>". Leading blanks and '@' are skipped, names
// may be quoted, case does not matter. Unknown commands, and lines with an
// unquoted & | < > ( or ), are passed over unrun, as cmd passes over what it
// does not recognise. Variables (%...%) are not expanded: names are taken as
// they are written.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::shell {

// Larger batch files and longer lines (cmd's limit) are refused.
inline constexpr std::size_t kMaxBatchBytes = 1 << 20;
inline constexpr std::size_t kMaxBatchLine = 8191;

struct BatchCommand {
  enum class Kind { kNothing, kLabel, kDelete, kGoto, kUnknown };
  Kind kind = Kind::kNothing;
  std::vector<std::u16string> names;  // kDelete: the files; kLabel, kGoto: the label
};

struct BatchLine {
  struct ExistTest {
    bool negated = false;
    std::u16string name;
  };
  std::optional<ExistTest> condition;  // the command runs only when it holds
  BatchCommand command;
};

// Whether a file name is one the command processor runs: ".bat" or ".cmd".
KORLA_EXPORT bool IsBatchFileName(std::u16string_view name);

// The batch's lines; nullopt when a line is longer than kMaxBatchLine.
KORLA_EXPORT std::optional<std::vector<BatchLine>> ParseBatch(std::u16string_view text);

// What running a batch does to the files it names.
struct BatchActions {
  std::function<bool(const std::u16string&)> exists;
  std::function<void(const std::u16string&)> remove;
  std::function<bool()> batchGone;  // checked before each line: a deleted batch ends
  std::function<void()> yield;      // before each jump back, so a waiting loop lets others run
};

enum class BatchEnd { kDone, kLabelMissing, kBatchGone, kStepLimit };

// Runs the lines from the first; `stepLimit` bounds the lines run (a batch
// may loop for as long as it waits on something).
KORLA_EXPORT BatchEnd RunBatch(const std::vector<BatchLine>& lines, const BatchActions& actions,
                               std::size_t stepLimit = static_cast<std::size_t>(-1));

}  // namespace korla::shell
