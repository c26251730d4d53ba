// The models of SetupCFG.xml (MODEL/Model_Info) and whether a driver of one
// of them is installed already.
#pragma once

#include <vector>

#include "platform/kernel/types.h"

// One model: its `type` attribute ("1" USB-only, "2" no wireless set-up)
// and its name, each cut at 127 characters.
struct ModelRecord {
  WCHAR szType[256];
  WCHAR szName[256];
};
using ModelList = std::vector<ModelRecord>;

ModelList BuildModelList();
// True when the list has a record of exactly that name whose type is exactly "1".
bool IsModelType1(LPCWSTR modelName, const ModelList& models);
// True when a local printer uses a driver named exactly like a configured model.
bool IsProductDriverInstalled();
