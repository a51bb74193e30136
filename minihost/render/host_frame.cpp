#include "minihost/render/host_frame.h"

#include <mutex>
#include <thread>
#include <unordered_map>

#include "minihost/host.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

// The frame each thread renders, for the threads that render one now.
struct HostFrameState {
  explicit HostFrameState(Host&) {}
  std::mutex mutex;
  std::unordered_map<std::thread::id, int> rendering;
};

} // namespace

int HostFrame(Host& host) {
  HostFrameState& state = host.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  const auto it = state.rendering.find(std::this_thread::get_id());
  return it != state.rendering.end() ? it->second : host.project().comp.current_frame;
}

A_Time HostCompTime(Host& host) { return CompTimeOfFrame(host.project().comp, HostFrame(host)); }

RenderingFrame::RenderingFrame(Host& host, int frame) : host_(host) {
  HostFrameState& state = host.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  const auto [it, added] = state.rendering.try_emplace(std::this_thread::get_id(), frame);
  if (!added) {
    previous_ = it->second;
    it->second = frame;
  }
}

RenderingFrame::~RenderingFrame() {
  HostFrameState& state = host_.State<HostFrameState>();
  std::lock_guard lock(state.mutex);
  if (previous_) {
    state.rendering[std::this_thread::get_id()] = *previous_;
  } else {
    state.rendering.erase(std::this_thread::get_id());
  }
}

} // namespace minihost
