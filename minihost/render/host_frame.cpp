/*
 * Keeps a stack of targets for each thread, per host, all guarded by one mutex. TargetScope pushes
 * a target when it is built and pops it when it ends, so nested scopes give back the outer target
 * in reverse order. CurrentTarget and InnermostTargetOf read the top of a thread's stack, and
 * CurrentTarget falls back to DefaultTarget when the calling thread has none. TargetOf and
 * LayerTarget build targets by finding an instance or a layer in the project. RenderingFrame
 * scopes the default instance at a frame's composition time.
 */
#include "minihost/render/host_frame.h"

#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "minihost/host.h"
#include "minihost/time_base.h"

namespace minihost {
namespace {

// The targets each thread stands on now, innermost last.
struct HostTargetState {
  // The host argument is unused.
  explicit HostTargetState(Host&) {}
  std::mutex mutex;
  std::unordered_map<std::thread::id, std::vector<HostTarget>> stacks;
};

} // namespace

HostTarget DefaultTarget(Host& host) {
  Composition& comp = host.project().comp;
  for (Layer& layer : comp.layers) {
    if (!layer.effects.empty())
      return HostTarget{&comp, &layer, &layer.effects.front(), CompTimeOfFrame(comp, comp.current_frame)};
  }
  // This is reached only when no layer has an effect; an empty layer list throws here rather than
  // reaching front().
  if (comp.layers.empty()) throw std::logic_error("the main composition has no layer");
  return HostTarget{&comp, &comp.layers.front(), nullptr, CompTimeOfFrame(comp, comp.current_frame)};
}

HostTarget CurrentTarget(Host& host) {
  HostTargetState& state = host.State<HostTargetState>();
  {
    std::lock_guard lock(state.mutex);
    const auto it = state.stacks.find(std::this_thread::get_id());
    // An empty stack counts the same as no stack; the lock's block closes before DefaultTarget
    // runs, so the mutex is not held while the project is read.
    if (it != state.stacks.end() && !it->second.empty()) return it->second.back();
  }
  return DefaultTarget(host);
}

std::optional<HostTarget> InnermostTargetOf(Host& host, std::thread::id id) {
  HostTargetState& state = host.State<HostTargetState>();
  std::lock_guard lock(state.mutex);
  const auto it = state.stacks.find(id);
  if (it == state.stacks.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

HostTarget TargetOf(Host& host, EffectInstance* effect, const A_Time& comp_time) {
  if (effect == nullptr) {
    HostTarget target = DefaultTarget(host);
    // With no instance, the default target is used, but its current-frame time is replaced by the
    // time asked for.
    target.comp_time = comp_time;
    return target;
  }
  const InstanceSite site = FindInstanceSite(host.project(), effect);
  if (site.effect == nullptr) throw std::logic_error("the effect instance is not in the project");
  return HostTarget{site.comp, site.layer, site.effect, comp_time};
}

HostTarget LayerTarget(Host& host, Layer* layer, const A_Time& comp_time) {
  const InstanceSite site = FindLayerSite(host.project(), layer);
  if (site.layer == nullptr) throw std::logic_error("the layer is not in the project");
  return HostTarget{site.comp, site.layer, nullptr, comp_time};
}

A_Time HostCompTime(Host& host) { return CurrentTarget(host).comp_time; }

TargetScope::TargetScope(Host& host, const HostTarget& target) : host_(host) {
  HostTargetState& state = host.State<HostTargetState>();
  std::lock_guard lock(state.mutex);
  state.stacks[std::this_thread::get_id()].push_back(target);
}

TargetScope::~TargetScope() {
  HostTargetState& state = host_.State<HostTargetState>();
  std::lock_guard lock(state.mutex);
  auto it = state.stacks.find(std::this_thread::get_id());
  // This relies on a matching push made by the same thread's constructor; emptied stacks are
  // erased, so the map holds only threads that stand on a target.
  it->second.pop_back();
  if (it->second.empty()) state.stacks.erase(it);
}

RenderingFrame::RenderingFrame(Host& host, int frame)
    : scope_(host, TargetOf(host, nullptr, CompTimeOfFrame(host.project().comp, frame))) {}

} // namespace minihost
