#include "SM/common/data_file.h"

namespace korla::sm {
namespace {

constexpr int kWriteTries = 5;

// Makes a folder that is missing, with normal attributes.
void EnsureFolder(LPCWSTR path) {
  if (PathFileExistsW(path)) return;
  CreateDirectoryW(path, nullptr);
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
}

// Creates the file as an empty UTF-16 INI file unless it exists already;
// CREATE_NEW leaves a file that another writer made first alone.
void CreateUnicodeFile(LPCWSTR file) {
  HANDLE handle = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  static constexpr BYTE kByteOrderMark[] = {0xFF, 0xFE};
  DWORD written = 0;
  WriteFile(handle, kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
  CloseHandle(handle);
}

}  // namespace

bool BuildDataFilePath(WCHAR (&path)[MAX_PATH], bool createFolders) {
  path[0] = 0;
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) return false;
  wcsncat_s(path, MAX_PATH, u"\\KORLA", _TRUNCATE);
  if (createFolders) EnsureFolder(path);
  wcsncat_s(path, MAX_PATH, u"\\KVT30", _TRUNCATE);
  if (createFolders) EnsureFolder(path);
  wcsncat_s(path, MAX_PATH, u"\\Wardlet.dat", _TRUNCATE);
  return true;
}

void WriteDataValue(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  CreateUnicodeFile(file);
  for (int i = 0; i < kWriteTries; ++i)
    if (WritePrivateProfileStringW(section, key, value, file)) return;
  // The file is kept: it holds the other printers' sections. Clearing a
  // read-only attribute is what lets the last try through.
  SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);
  WritePrivateProfileStringW(section, key, value, file);
}

}  // namespace korla::sm
