// A composition's time base in a scene:
//
//   "time_base": {"ticks_per_second": 30000, "ticks_per_frame": 1001}
//
// the scale of the host's times (ticks a second) and the ticks of one frame,
// both whole numbers, as the host counts them. Without it the composition
// keeps the host's default base of its frame rate (minihost/time_base.h).
// With it, the frame rate is the base's rate; a frame_rate given as well must
// agree with it. Every frame time of the composition must fit the host's
// 32-bit times, whichever base the composition has.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "minihost/project.h"
#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// A frame_rate given with a time base agrees with it when it lies this close to
// the base's rate: 29.97 names 30000/1001.
constexpr double kFrameRateAgreement = 0.001;

// Reads "time_base" of the composition object `node` into `comp`, whose
// frame_rate and duration are read already, and checks it against them.
// Throws SceneValueError.
void ReadCompTimeBase(const JsonNode& node, minihost::Composition& comp);

// Throws SceneValueError at the key that sets the frame times when the
// composition's last frame ends past the host's 32-bit times.
void CheckCompTimesFit(const JsonNode& node, const minihost::Composition& comp);

// The time base as scene JSON; nothing when it is the default of the
// composition's frame rate, which a scene need not say.
std::optional<nlohmann::ordered_json> TimeBaseJson(const minihost::Composition& comp);

} // namespace ravelline_render
