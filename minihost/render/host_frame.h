// The frame the host stands at: the frame being rendered while a render
// command is in flight, otherwise the composition's current frame. Commands
// carry its times, and renders a module asks for (the layer upstream of the
// effect) are made at it.
#pragma once

#include <optional>

#include "pf_basic.h"

namespace minihost {

class Host;

int HostFrame(Host& host);
// The composition time of the host's frame.
A_Time HostCompTime(Host& host);

// Makes `frame` the host's frame for a scope (render commands).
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
