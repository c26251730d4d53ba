// The spool file a document is written to while it is spooled.
#pragma once

#include <filesystem>
#include <string_view>

namespace korla::spooler {

class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile() { Close(); }

  // Opens the file of the machine's drives anew, empty.
  bool Open(const std::filesystem::path& host);
  // Writes all of the bytes; false when the file is not open or the write fails.
  bool Write(std::string_view bytes);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace korla::spooler
