// CPictureEx: a static control that shows a GIF animation from the current
// resource module. Load decodes the resource, Draw starts the animation on a
// thread of the control's own, which steps the frames on the machine's
// clock; the thread ends before the control's window goes.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "platform/gdi/gif.h"
#include "platform/mfc/controls.h"

class KORLA_EXPORT CPictureEx : public CStatic {
  DECLARE_DYNAMIC(CPictureEx)
 public:
  // Frames shorter than this (a delay of 0 included) show this long, so the
  // animation thread never spins.
  static constexpr UINT kMinimumDelay = 50;

  CPictureEx() = default;
  ~CPictureEx() override;

  // Stops any animation and decodes the resource (name, type) of the current
  // resource module; FALSE for a resource that is missing or not a GIF the
  // decoder accepts, which leaves the control empty.
  BOOL Load(LPCWSTR name, LPCWSTR type);
  // Shows the first frame and starts stepping through the others; FALSE when
  // nothing is loaded or the control has no window.
  BOOL Draw();
  // Ends the animation thread (waiting for it); the current frame stays.
  void Stop();
  // Forgets the animation: stops it and shows nothing.
  void UnLoad();

  // The frame shown now and how many there are (0 when nothing is loaded).
  std::size_t CurrentFrame() const { return current_.load(); }
  std::size_t FrameCount() const { return animation_ ? animation_->frames.size() : 0; }
  // True while the animation thread runs.
  bool Animating() const { return thread_.joinable(); }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Animate();

  std::optional<korla::gdi::GifAnimation> animation_;
  std::atomic<std::size_t> current_ = 0;
  HANDLE stop_ = nullptr;  // event: set to end the thread
  std::thread thread_;
};
