#include "driver/drawn_rows.h"

#include <algorithm>
#include <cstring>

namespace korla::render {

namespace {
constexpr std::uint8_t kWhite = 255;
}  // namespace

void DrawnRows::Reset(int width, int height) {
  width_ = std::max(width, 0);
  ink_.assign(static_cast<std::size_t>(std::max(height, 0)), Columns{0, width_});
  reached_.assign(ink_.size(), 0);
}

void DrawnRows::Whiten(std::uint8_t* row, int from, int to) const {
  if (from < to) std::memset(row + from, kWhite, static_cast<std::size_t>(to - from));
}

void DrawnRows::BeforeDrawing(std::uint8_t* pixels, RECTL area, bool overwritesArea) {
  const int left = static_cast<int>(std::clamp<LONG>(area.left, 0, width_));
  const int right = static_cast<int>(std::clamp<LONG>(area.right, 0, width_));
  const int top = static_cast<int>(std::clamp<LONG>(area.top, 0, static_cast<LONG>(ink_.size())));
  const int bottom = static_cast<int>(std::clamp<LONG>(area.bottom, 0, static_cast<LONG>(ink_.size())));
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) {
    Columns& ink = ink_[y];
    if (reached_[y]) {
      ink = ink.left < ink.right ? Columns{std::min(ink.left, left), std::max(ink.right, right)} : Columns{left, right};
      continue;
    }
    std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width_;
    if (overwritesArea) {
      Whiten(row, ink.left, std::min(ink.right, left));
      Whiten(row, std::max(ink.left, right), ink.right);
    } else {
      Whiten(row, ink.left, ink.right);
    }
    ink = {left, right};
    reached_[y] = 1;
  }
}

void DrawnRows::Settle(std::uint8_t* pixels) {
  for (std::size_t y = 0; y < ink_.size(); ++y) {
    if (!reached_[y]) Whiten(pixels + y * width_, ink_[y].left, ink_[y].right);
    ink_[y] = {0, width_};
    reached_[y] = 1;
  }
}

void DrawnRows::NextPage() { std::fill(reached_.begin(), reached_.end(), 0); }

}  // namespace korla::render
