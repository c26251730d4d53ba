// A page buffer is tens of megabytes, its rows of dots several: the system
// hands such memory out in 4 KiB pages, each costing a fault when first
// written. Asked to, it backs the memory with 2 MiB pages instead, a fault
// each, where it can.
#pragma once

#include <cstddef>

namespace korla::render {

// Asks for large pages behind the whole 2 MiB stretches of [memory, memory +
// bytes), before they are first written. A hint: memory the system keeps in
// small pages works the same.
void PreferLargePages(void* memory, std::size_t bytes);

}  // namespace korla::render
