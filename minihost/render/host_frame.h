// The frame the host stands at, for the calling thread: the frame the thread
// renders while its render command is in flight, otherwise the composition's
// current frame. Commands carry its times, and renders a module asks for (the
// layer upstream of the effect) are made at it.
#pragma once

#include <optional>

#include "pf_basic.h"

namespace minihost {

class Host;

int HostFrame(Host& host);
// The composition time of the host's frame.
A_Time HostCompTime(Host& host);

// Makes `frame` the calling thread's host frame for a scope (render commands).
class RenderingFrame {
 public:
  RenderingFrame(Host& host, int frame);
  ~RenderingFrame();
  RenderingFrame(const RenderingFrame&) = delete;
  RenderingFrame& operator=(const RenderingFrame&) = delete;

 private:
  Host& host_;
  std::optional<int> previous_;
};

} // namespace minihost
