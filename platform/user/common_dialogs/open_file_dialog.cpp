// GetOpenFileNameW: the open dialog. It shows a folder of the machine, its
// folders ("[name]") and the files that match the chosen type; the person
// goes into a folder by choosing it or typing its name (".." goes up), and
// chooses a file by its name. OK checks the name as the flags ask, with a
// warning box for a path or file that does not exist, and writes the full
// path, its offsets and the file's title into the caller's structure.
//
// The machine has no short names: with OFN_NOLONGNAMES the long names are
// shown and given, as the Explorer-style dialog does.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/kernel/system_texts.h"
#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/common_dialogs/common_dialogs.h"
#include "platform/user/common_dialogs/dialog_ids.h"
#include "platform/user/common_dialogs/dialog_run.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/list_controls.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"

namespace korla::common_dialogs {
namespace {

struct FileType {
  std::u16string description;
  std::vector<std::u16string> patterns;  // "*.bmp;*.dib" split at ';'
  DWORD index;                           // its nFilterIndex: 0 for the custom filter
};

struct OpenDialog {
  OPENFILENAMEW* ofn = nullptr;
  std::vector<FileType> types;
  std::vector<std::u16string> typedPatterns;  // a pattern the person typed, shown instead of the type's
  std::u16string folder;                      // the folder shown, a full Windows path
  std::u16string title;
};

constexpr LPARAM kFolderItem = 1;

OpenDialog& StateOf(HWND dialog) { return *reinterpret_cast<OpenDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::vector<std::u16string> SplitPatterns(std::u16string_view text) {
  std::vector<std::u16string> patterns;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(u';', start), text.size());
    std::u16string_view pattern = text.substr(start, end - start);
    while (!pattern.empty() && pattern.front() == u' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == u' ') pattern.remove_suffix(1);
    if (!pattern.empty()) patterns.emplace_back(pattern);
    start = end + 1;
  }
  return patterns;
}

// The custom filter (when it has a pattern) and the pairs of lpstrFilter.
std::vector<FileType> TypesOf(const OPENFILENAMEW& ofn) {
  std::vector<FileType> types;
  if (const WCHAR* custom = ofn.lpstrCustomFilter) {
    std::u16string_view description = text::View(custom);
    std::u16string_view patterns = text::View(custom + description.size() + 1);
    if (!patterns.empty()) types.push_back({std::u16string(description), SplitPatterns(patterns), 0});
  }
  DWORD index = 1;
  for (const WCHAR* p = ofn.lpstrFilter; p && *p; ++index) {
    std::u16string_view description = text::View(p);
    std::u16string_view patterns = text::View(p + description.size() + 1);
    types.push_back({std::u16string(description), SplitPatterns(patterns), index});
    p += description.size() + 1 + patterns.size() + 1;
    if (patterns.empty()) break;  // a description without its pattern ends the list
  }
  return types;
}

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + std::u16string(name);
}

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return path;
  return slash <= 2 ? path.substr(0, slash + 1) : path.substr(0, slash);  // "C:\" keeps its backslash
}

// A name typed in the folder shown: its full path, with "." and ".." resolved.
std::optional<std::u16string> Resolve(std::u16string_view folder, std::u16string_view typed) {
  std::u16string path(typed);
  const bool hasDrive = path.size() >= 2 && path[1] == u':';
  const bool rooted = !path.empty() && (path[0] == u'\\' || path[0] == u'/');
  if (rooted) path = std::u16string(folder.substr(0, 2)) + path;
  else if (!hasDrive) path = Join(folder, path);
  return machine::FullWindowsPath(path);
}

std::u16string ItemText(HWND list, int index) {
  auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string item(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
  item.resize(static_cast<std::size_t>(length));
  return item;
}

std::u16string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::u16string value(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  value.resize(static_cast<std::size_t>(GetWindowTextW(control, value.data(), static_cast<int>(value.size()))));
  return value;
}

const std::vector<std::u16string>& Patterns(HWND dialog, const OpenDialog& state) {
  static const std::vector<std::u16string> kAll{u"*.*"};
  if (!state.typedPatterns.empty()) return state.typedPatterns;
  auto chosen = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= state.types.size()) return kAll;
  return state.types[static_cast<std::size_t>(chosen)].patterns;
}

// Lists the folder's folders, then its files that match the patterns, each
// sorted without regard to case; hidden ones only with OFN_FORCESHOWHIDDEN.
void FillList(HWND dialog, const OpenDialog& state) {
  const auto& patterns = Patterns(dialog, state);
  std::vector<std::u16string> folders, files;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(Join(state.folder, u"*").c_str(), &found);
  for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &found)) {
    std::u16string name(found.cFileName);
    if (name == u"." || name == u"..") continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) && !(state.ofn->Flags & OFN_FORCESHOWHIDDEN))
      continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(std::move(name));
    else if (std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) { return kernel::MatchesWildcard(p, name); }))
      files.push_back(std::move(name));
  }
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  auto byName = [](const std::u16string& a, const std::u16string& b) { return text::CompareNoCase(a, b) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  HWND list = GetDlgItem(dialog, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const auto& name : folders) {
    std::u16string item = u"[" + name + u"]";
    auto index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), kFolderItem);
  }
  for (const auto& name : files) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// A path of the machine with each name spelt as on the disk.
std::u16string SpeltAsOnDisk(const std::u16string& path) {
  auto host = machine::MapPath(path);
  auto spelt = host ? machine::WindowsPathOf(*host) : std::nullopt;
  return spelt ? *spelt : path;
}

// Shows a folder: its path and those above it in the look-in box, its content in the list.
void Navigate(HWND dialog, OpenDialog& state, const std::u16string& folder) {
  state.folder = SpeltAsOnDisk(folder);
  HWND lookIn = GetDlgItem(dialog, cmb2);
  SendMessageW(lookIn, CB_RESETCONTENT, 0, 0);
  std::vector<std::u16string> chain;
  for (std::u16string path = state.folder;;) {
    chain.push_back(path);
    std::u16string up = FolderOf(path);
    if (up == path) break;
    path = std::move(up);
  }
  std::reverse(chain.begin(), chain.end());
  for (const auto& path : chain) SendMessageW(lookIn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
  SendMessageW(lookIn, CB_SETCURSEL, chain.size() - 1, 0);
  FillList(dialog, state);
}

void Warn(HWND dialog, const OpenDialog& state, const std::u16string& text) {
  MessageBoxW(dialog, text.c_str(), state.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Gives the chosen file back and ends the dialog; a buffer too small for it
// ends the dialog with FNERR_BUFFERTOOSMALL and the size needed, in
// characters, in the buffer's first two bytes.
void Finish(HWND dialog, OpenDialog& state, const std::u16string& path) {
  OPENFILENAMEW& ofn = *state.ofn;
  if (path.size() + 1 > ofn.nMaxFile) {
    ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
    SetExtendedError(FNERR_BUFFERTOOSMALL);
    EndDialog(dialog, IDCANCEL);
    return;
  }
  text::CopyTruncated(path, ofn.lpstrFile, ofn.nMaxFile);
  const std::size_t nameStart = path.find_last_of(u'\\') + 1;
  const std::u16string name = path.substr(nameStart);
  const std::size_t dot = name.find_last_of(u'.');
  ofn.nFileOffset = static_cast<WORD>(nameStart);
  ofn.nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? path.size() : dot + 1 == name.size() ? 0 : nameStart + dot + 1);
  text::CopyTruncated(name, ofn.lpstrFileTitle, ofn.nMaxFileTitle);
  auto chosen = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < state.types.size())
    ofn.nFilterIndex = state.types[static_cast<std::size_t>(chosen)].index;
  if (!(ofn.Flags & OFN_HIDEREADONLY)) {
    if (IsDlgButtonChecked(dialog, chx1) == BST_CHECKED) ofn.Flags |= OFN_READONLY;
    else ofn.Flags &= ~static_cast<DWORD>(OFN_READONLY);
  }
  ofn.Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (ofn.lpstrDefExt && !text::EqualsNoCase(ofn.nFileExtension ? path.substr(ofn.nFileExtension) : u"", text::View(ofn.lpstrDefExt)))
    ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  if (!(ofn.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryW(FolderOf(path).c_str());
  EndDialog(dialog, IDOK);
}

// OK: goes into a folder, filters by a typed pattern, or checks and gives
// the file named.
void Accept(HWND dialog, OpenDialog& state) {
  std::u16string typed = ControlText(dialog, cmb13);
  while (!typed.empty() && typed.back() == u' ') typed.pop_back();
  while (!typed.empty() && typed.front() == u' ') typed.erase(0, 1);
  if (typed.size() >= 2 && typed.front() == u'"' && typed.back() == u'"') typed = typed.substr(1, typed.size() - 2);
  HWND list = GetDlgItem(dialog, lst1);
  if (typed.empty()) {
    auto chosen = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (chosen >= 0 && SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(chosen), 0) == kFolderItem) {
      std::u16string item = ItemText(list, chosen);
      Navigate(dialog, state, Join(state.folder, item.substr(1, item.size() - 2)));
    }
    return;
  }
  const OPENFILENAMEW& ofn = *state.ofn;
  const std::size_t nameStart = typed.find_last_of(u"\\/") + 1;
  if (typed.find_first_of(u"*?", nameStart) != std::u16string::npos) {
    std::u16string folder = state.folder;
    if (nameStart > 0) {
      auto typedFolder = Resolve(state.folder, typed.substr(0, nameStart));
      if (!typedFolder || !IsFolder(*typedFolder)) return Warn(dialog, state, typed + u"\n" + std::u16string(system_texts::Of(system_texts::Text::kFolderMissing)));
      folder = *typedFolder;
    }
    state.typedPatterns = SplitPatterns(typed.substr(nameStart));
    Navigate(dialog, state, folder);
    return;
  }
  auto path = Resolve(state.folder, typed);
  if (!path) return Warn(dialog, state, typed + u"\n" + std::u16string(system_texts::Of(system_texts::Text::kNameInvalid)));
  if (IsFolder(*path)) {
    SetDlgItemTextW(dialog, cmb13, u"");
    Navigate(dialog, state, *path);
    return;
  }
  const bool hasExtension = path->find(u'.', path->find_last_of(u'\\') + 1) != std::u16string::npos;
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt && !hasExtension && !Exists(*path)) *path += u"." + std::u16string(text::View(ofn.lpstrDefExt));
  const bool fileMustExist = ofn.Flags & OFN_FILEMUSTEXIST;
  if ((fileMustExist || (ofn.Flags & OFN_PATHMUSTEXIST)) && !IsFolder(FolderOf(*path)))
    return Warn(dialog, state, typed + u"\n" + std::u16string(system_texts::Of(system_texts::Text::kPathMissing)));
  if (fileMustExist && !Exists(*path))
    return Warn(dialog, state, typed + u"\n" + std::u16string(system_texts::Of(system_texts::Text::kFileMissing)));
  Finish(dialog, state, *path);
}

// The folder to show first: that of a path in lpstrFile, else lpstrInitialDir,
// else the current folder; a name in lpstrFile goes into the name box.
void ShowStart(HWND dialog, OpenDialog& state) {
  const OPENFILENAMEW& ofn = *state.ofn;
  std::u16string given(ofn.lpstrFile, std::find(ofn.lpstrFile, ofn.lpstrFile + ofn.nMaxFile, u'\0'));
  std::u16string name = given;
  std::u16string folder = machine::CurrentDirectory();
  if (auto initial = text::View(ofn.lpstrInitialDir); !initial.empty())
    if (auto full = machine::FullWindowsPath(initial); full && IsFolder(*full)) folder = *full;
  if (const std::size_t slash = given.find_last_of(u"\\/:"); slash != std::u16string::npos) {
    auto full = Resolve(folder, given.substr(0, slash + 1));
    if (full && IsFolder(*full)) {
      folder = *full;
      name = given.substr(slash + 1);
    }
  }
  SetDlgItemTextW(dialog, cmb13, name.c_str());
  Navigate(dialog, state, folder);
}

void Init(HWND dialog, OpenDialog& state) {
  const OPENFILENAMEW& ofn = *state.ofn;
  state.title = ofn.lpstrTitle && *ofn.lpstrTitle ? std::u16string(text::View(ofn.lpstrTitle)) : std::u16string(system_texts::Of(system_texts::Text::kOpen));
  SetWindowTextW(dialog, state.title.c_str());
  state.types = TypesOf(ofn);
  HWND types = GetDlgItem(dialog, cmb1);
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < state.types.size(); ++i) {
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.types[i].description.c_str()));
    if (state.types[i].index == ofn.nFilterIndex) chosen = i;
  }
  if (!state.types.empty()) SendMessageW(types, CB_SETCURSEL, chosen, 0);
  if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dialog, chx1), SW_HIDE);
  else CheckDlgButton(dialog, chx1, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
  if (!(ofn.Flags & OFN_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  ShowStart(dialog, state);
  SetFocus(GetDlgItem(dialog, cmb13));
}

INT_PTR CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Init(dialog, StateOf(dialog));
    return FALSE;  // the focus is on the file name
  }
  if (message != WM_COMMAND || !GetWindowLongPtrW(dialog, DWLP_USER)) return FALSE;
  OpenDialog& state = StateOf(dialog);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  HWND list = GetDlgItem(dialog, lst1);
  switch (id) {
    case IDOK: Accept(dialog, state); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case lst1: {
      auto chosen = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      if (chosen < 0) return TRUE;
      const bool folder = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(chosen), 0) == kFolderItem;
      if (code == LBN_SELCHANGE && !folder) SetDlgItemTextW(dialog, cmb13, ItemText(list, chosen).c_str());
      if (code == LBN_SELCHANGE && folder) SetDlgItemTextW(dialog, cmb13, u"");
      if (code == LBN_DBLCLK) Accept(dialog, state);
      return TRUE;
    }
    case cmb1:
      if (code == CBN_SELCHANGE) {
        state.typedPatterns.clear();
        FillList(dialog, state);
      }
      return TRUE;
    case cmb2:
      if (code == CBN_SELCHANGE) Navigate(dialog, state, ControlText(dialog, cmb2));
      return TRUE;
    case pshHelp:
      SendHelpToOwner(dialog, state.ofn);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace
}  // namespace korla::common_dialogs

using namespace korla::common_dialogs;

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  SetExtendedError(0);
  if (!ofn) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  OpenDialog state;
  state.ofn = ofn;
  return RunDialog(kOpenFileTemplate, ofn->hwndOwner, OpenDialogProc, reinterpret_cast<LPARAM>(&state));
}
