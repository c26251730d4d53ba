// TrackMouseEvent: WM_MOUSELEAVE when the pointer leaves the tracked window
// (or its client area), WM_MOUSEHOVER when it rests inside the hover
// rectangle for the hover time, on the machine's clock.
#pragma once

#include <chrono>
#include <optional>

#include "platform/user/queue.h"

namespace korla::user {

// The system's hover time (HOVER_DEFAULT) in machine milliseconds.
inline constexpr DWORD kDefaultHoverTime = 400;

// Under TableLock(): posts the thread's WM_MOUSEHOVER when it is due; gives
// the host time when the next one is due, time_point::max() when none is.
std::chrono::steady_clock::time_point PostDueHoverLocked(ThreadQueue& queue);

// The pointer moved to `screen` over `window` of thread `threadId`: leaving
// the hover rectangle starts the hover time again there.
void NotePointerOver(DWORD threadId, HWND window, POINT screen);

// The pointer left `area` (a hit-test code) of `window`, a window of this
// process: ends its tracking, posting the leave notification it asked for.
// Gives the thread it posted to, 0 when it posted nothing.
DWORD NotePointerLeft(HWND window, LRESULT area);

// Machine milliseconds until the hover of `window`'s thread is due; nullopt
// when that thread waits for no hover over `window`.
std::optional<DWORD> HoverRemaining(HWND window);

}  // namespace korla::user
