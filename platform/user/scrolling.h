// What the window system's own parts use of the standard scroll bars: the
// controls that scroll by lines (edit, list box, list view), the pictures and
// the loop that follows the mouse on a bar.
#pragma once

#include <optional>

#include "platform/user/scroll_bar.h"
#include "platform/user/window_table.h"

namespace korla::user {

// Where the thumb is while a person drags it (SIF_TRACKPOS).
void SetTrackPosition(HWND window, int bar, int position);
// The part of the bar the mouse holds down (ScrollBarPart::kNone once it
// lets go or the pointer leaves the part).
void SetHeldPart(HWND window, int bar, ScrollBarPart part);

// Shows `count` lines of which `page` fit, line `top` first, on the window's
// bar. When all fit the bar goes, or stays disabled with `keepWhenAllFit`.
void ShowLines(HWND window, int bar, int count, int page, int top, bool keepWhenAllFit);

// The first line a scroll code (of WM_VSCROLL, WM_HSCROLL or EM_SCROLL) asks
// for when `count` lines of which `page` fit start at line `top`; `thumb` is
// where the thumb was dragged to. nullopt for SB_ENDSCROLL and unknown codes.
std::optional<int> LineScrollTarget(WORD code, int thumb, int top, int count, int page);

// Draws the bars a window shows at the inner edge of its frame, into a DC
// of the window's size (mirrored as the window is).
void DrawScrollBars(HDC dc, HWND window);

}  // namespace korla::user
