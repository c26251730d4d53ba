// The stored form of an object tree.
#pragma once

#include <cstddef>
#include <string>

#include "ui/settings/cfg_object.h"

namespace korla::ui {

// The size of the buffer the whole file is written from: 512 bytes per
// object plus its payload, rounded up to the next multiple of 1024 with at
// least one spare byte.
std::size_t CfgBufferSize(const CfgObject& root);

// Writes the tree depth first, children in list order. Each header gives the
// real number of children, so a tree read from a file whose header counted
// too few keeps all of them.
std::string SerializeCfgTree(const CfgObject& root);

}  // namespace korla::ui
