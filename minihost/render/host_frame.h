// Where the host stands, for the calling thread: which effect instance its
// commands are for (the instance, its layer and composition) and at which
// time of that composition. While a thread renders a frame, or a layer of a
// precomposition inside it, that is the frame's time and the instance being
// rendered; otherwise it is the project's first instance (the main
// composition's first layer that has an effect) at the composition's current
// frame. Commands carry its times and its effect_ref, and the renders a
// module asks for (the layer upstream of the effect) are made at it.
#pragma once

#include <optional>
#include <thread>

#include "minihost/project.h"
#include "pf_basic.h"

namespace minihost {

class Host;

struct HostTarget {
  Composition* comp = nullptr;
  Layer* layer = nullptr;
  EffectInstance* effect = nullptr; // null when the layer has no effect
  A_Time comp_time{0, 1};           // in the composition's time base
};

// The calling thread's target. Throws std::logic_error when the project has
// no layer to stand on.
HostTarget CurrentTarget(Host& host);
// The target of the instance `effect` (or of `layer` without an instance) at
// `comp_time`; the project's default when `effect` and `layer` are null.
HostTarget TargetOf(Host& host, EffectInstance* effect, const A_Time& comp_time);
HostTarget LayerTarget(Host& host, Layer* layer, const A_Time& comp_time);
// The first instance of the main composition at its current frame.
HostTarget DefaultTarget(Host& host);

// The innermost target the thread `id` stands on now; none outside renders
// and commands that stand on a target of their own.
std::optional<HostTarget> InnermostTargetOf(Host& host, std::thread::id id);

// The composition time of the calling thread's target.
A_Time HostCompTime(Host& host);

// Makes `target` the calling thread's target for a scope. Scopes nest: a
// precomposition rendered inside a frame stands on its own instance and time
// and gives the outer one back when it ends.
class TargetScope {
 public:
  TargetScope(Host& host, const HostTarget& target);
  ~TargetScope();
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

 private:
  Host& host_;
};

// The default instance at `frame` of the main composition, for a scope
// (render commands of the single-layer scene).
class RenderingFrame {
 public:
  RenderingFrame(Host& host, int frame);

 private:
  TargetScope scope_;
};

} // namespace minihost
