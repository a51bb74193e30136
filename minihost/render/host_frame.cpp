#include "minihost/render/host_frame.h"

#include <mutex>

#include "minihost/host.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

struct HostFrameState {
  explicit HostFrameState(Host&) {}
  std::mutex mutex;
  std::optional<int> rendering;
};

} // namespace

int HostFrame(Host& host) {
  HostFrameState& state = host.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  return state.rendering.value_or(host.project().comp.current_frame);
}

A_Time HostCompTime(Host& host) { return CompTimeOfFrame(host.project().comp, HostFrame(host)); }

RenderingFrame::RenderingFrame(Host& host, int frame) : host_(host) {
  HostFrameState& state = host.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  previous_ = state.rendering;
  state.rendering = frame;
}

RenderingFrame::~RenderingFrame() {
  HostFrameState& state = host_.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  state.rendering = previous_;
}

} // namespace minihost
