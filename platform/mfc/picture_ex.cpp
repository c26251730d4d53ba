#include "platform/mfc/picture_ex.h"

#include <algorithm>
#include <span>

#include "platform/mfc/module_state.h"
#include "platform/mfc/window_dc.h"
#include "platform/win32.h"

IMPLEMENT_DYNAMIC(CPictureEx, CStatic)

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureEx::~CPictureEx() { UnLoad(); }

BOOL CPictureEx::Load(LPCWSTR name, LPCWSTR type) {
  UnLoad();
  HMODULE module = AfxGetResourceHandle();
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return FALSE;
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  if (!bytes) return FALSE;
  animation_ = korla::gdi::DecodeGif(std::span(bytes, SizeofResource(module, found)));
  if (animation_ && animation_->frames.empty()) animation_.reset();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return animation_.has_value();
}

BOOL CPictureEx::Draw() {
  Stop();
  if (!animation_ || !m_hWnd) return FALSE;
  current_ = 0;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  if (animation_->frames.size() < 2) return TRUE;
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stop_) return FALSE;
  thread_ = std::thread([this] { Animate(); });
  return TRUE;
}

void CPictureEx::Stop() {
  if (thread_.joinable()) {
    SetEvent(stop_);
    thread_.join();
  }
  if (stop_) CloseHandle(stop_);
  stop_ = nullptr;
}

void CPictureEx::UnLoad() {
  Stop();
  animation_.reset();
  current_ = 0;
}

// Runs on the control's own thread while the frames are fixed: only the
// index changes, and the window's thread paints the frame it names.
void CPictureEx::Animate() {
  const auto& frames = animation_->frames;
  // Showings in all, 0 for ever: the file counts repeats after the first,
  // and one that does not say shows once.
  const std::size_t showings = animation_->loops ? (*animation_->loops == 0 ? 0 : *animation_->loops + 1u) : 1;
  std::size_t shown = 0;
  for (std::size_t frame = 0;;) {
    const DWORD delay = std::max(frames[frame].delay, kMinimumDelay);
    if (WaitForSingleObject(stop_, delay) != WAIT_TIMEOUT) return;
    if (++frame == frames.size()) {
      if (showings != 0 && ++shown >= showings) return;  // the last frame stays
      frame = 0;
    }
    current_ = frame;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void CPictureEx::OnPaint() {
  CPaintDC dc(this);
  if (!animation_) return;
  const auto& frame = animation_->frames[std::min(current_.load(), animation_->frames.size() - 1)];
  korla::gdi::DrawGifFrame(dc.GetSafeHdc(), 0, 0, 0, 0, frame);
}

// The parent's background shows where the frames leave it.
BOOL CPictureEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CPictureEx::OnDestroy() {
  Stop();
  CStatic::OnDestroy();
}
