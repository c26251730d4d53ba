#include "ui/settings/cfg_file.h"

#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"
#include "ui/settings/cfg_parser.h"
#include "ui/settings/cfg_writer.h"

namespace korla::ui {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool WriteTree(LPCWSTR path, const CfgObject* root) {
  std::string bytes = root ? SerializeCfgTree(*root) : std::string();
  FileHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

}  // namespace

void GetSettingsFilePath(WCHAR (&path)[MAX_PATH]) {
  path[0] = 0;
  WCHAR appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return;
  std::u16string folder = std::u16string(FieldText(appData)) + u"\\KORLA";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += u"\\KVT30";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::u16string file = folder + u"\\KVT30settings.dat";
  if (file.size() < MAX_PATH) CopyToField(path, file);
}

bool CreateCfgFile(LPCWSTR path) {
  {
    FileHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
  }
  auto root = NewCfgTree();
  return WriteTree(path, root.get());
}

std::unique_ptr<CfgFile> OpenCfgFile(LPCWSTR path) {
  if (!path || !path[0]) return nullptr;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES && !CreateCfgFile(path)) return nullptr;
  FileHandle handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return nullptr;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size)) return nullptr;

  CfgParser parser(static_cast<std::uint64_t>(size.QuadPart));
  std::vector<BYTE> block(kCfgBlockSize);
  DWORD read = 0;
  while (ReadFile(handle.get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr) && read > 0)
    parser.Feed(std::span<const BYTE>(block.data(), read));

  auto file = std::make_unique<CfgFile>();
  CopyToField(file->Path, std::u16string_view(path));
  file->Root = parser.Finish();
  return file;
}

bool WriteCfgFile(const CfgFile& file) { return WriteTree(file.Path, file.Root.get()); }

}  // namespace korla::ui
