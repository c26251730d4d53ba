// The record of the configured files the install put in place (the COPYFILES
// lists and the TWAIN data sources) outside the product's own folders, kept in
// the registry below the product's folder chain. Outside those folders a
// configured delete takes only what the record names: a file the machine
// already held, or one another product put there, was never the product's to
// take, whatever the configuration later says.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// The name the product gives its own folders wherever it makes them
// (System32\KORLA, Windows\KORLA, the printer-driver folder's 3\KORLA,
// Program Files\KORLA): what lies in them is the product's.
inline constexpr std::u16string_view kProductFolderName = u"KORLA";

// Whether a part of the path is the product's folder name, as the file
// system matches names.
bool NamesProductFolder(std::u16string_view path);
// Whether a part of the file's folder is the product's folder name.
bool LiesInProductFolder(std::u16string_view file);
// The path in one spelling for comparisons: folded as the file system
// matches names (korla::text::ToUpper), runs of backslashes one, no
// backslash at the end.
std::u16string ComparablePath(std::u16string_view path);
// Copies the file (CopyWithRetry) and, outside the product's own folders,
// records the target when the product put it there: it was not there before
// the copy, or the record names it already (an earlier installation's). A
// file found there stays unrecorded.
void CopyRecordedFile(const std::u16string& source, const std::u16string& target);
// Whether the record names the path, in any spelling ComparablePath folds.
bool IsRecordedFile(std::u16string_view path);
// Drops the path from the record once it is gone; the record's key goes
// with its last entry, and the product's keys above it when nothing else
// is left in them.
void ForgetRemovedFile(std::u16string_view path);

}  // namespace setup
