// The per-user settings file on disk: its path, reading it into a tree and
// writing a tree back.
#pragma once

#include <memory>

#include "platform/kernel/types.h"
#include "ui/settings/cfg_object.h"

namespace korla::ui {

struct CfgFile {
  WCHAR Path[MAX_PATH] = {};
  std::unique_ptr<CfgObject> Root;  // null when the file held no object
};

// <application data>\KORLA\KVT30\KVT30settings.dat, making the two folders;
// empty when the application-data folder cannot be had.
void GetSettingsFilePath(WCHAR (&path)[MAX_PATH]);

// The parsed file; a missing file is made first with "cfgobj" and "version".
// Null when it cannot be made or opened for reading and writing.
std::unique_ptr<CfgFile> OpenCfgFile(LPCWSTR path);
bool CreateCfgFile(LPCWSTR path);
// Replaces the whole file with the stored form of the tree, in one write.
bool WriteCfgFile(const CfgFile& file);

}  // namespace korla::ui
