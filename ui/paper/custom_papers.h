// The user's custom papers as the custom-paper store holds them.
#pragma once

#include <vector>

#include "ui/devmode/driver_devmode.h"

namespace korla::ui {

// Every stored custom paper in store order; empty when the store is empty or
// unreadable. Only reads: a damaged settings file is left for the pages to
// repair.
std::vector<CustomPaperRecord> ReadCustomPapers();

}  // namespace korla::ui
