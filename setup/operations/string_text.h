// Setup's text loader: a string of the current resource module (the
// language DLL once loaded) with "\n" sequences made line breaks and
// "%Text%" replaced by the product title.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

// Leaves the buffer as it was when the id is missing; cuts at capacity - 1.
void LoadStringText(UINT id, LPWSTR text, std::size_t capacity = 1024);
