/*
 * Reads a composition's optional explicit time base, checks that the composition ends within the
 * host's 32-bit tick times, and writes the time base back only when it differs from its frame
 * rate's default. ReadCompTimeBase sets comp.time_base and replaces frame_rate with the exact
 * ratio.
 */
#include "tools/ravelline_render/scene/scene_time_base.h"

#include <cmath>
#include <limits>
#include <string>

#include "minihost/time_base.h"

namespace ravelline_render {
namespace {

// Times are held in A_long, so no tick count and no end tick may pass its maximum.
constexpr long kMaxTicks = std::numeric_limits<A_long>::max();
constexpr double kMinRate = 1.0; // frames per second, as frame_rate allows
constexpr double kMaxRate = 999.0;

std::string BaseText(const minihost::TimeBase& base) {
  return std::to_string(base.scale) + " ticks a second and " + std::to_string(base.frame_ticks) + " a frame";
}

} // namespace

void ReadCompTimeBase(const JsonNode& node, minihost::Composition& comp) {
  const auto time_base = FindMember(node, "time_base");
  if (!time_base) return;
  ExpectObject(*time_base, {"ticks_per_second", "ticks_per_frame"});
  const auto second = FindMember(*time_base, "ticks_per_second");
  const auto frame = FindMember(*time_base, "ticks_per_frame");
  if (!second || !frame)
    ThrowValueError(*time_base, "expected {\"ticks_per_second\": whole number, \"ticks_per_frame\": whole number}");
  const minihost::TimeBase base{A_u_long(ReadInteger(*second, 1, kMaxTicks)),
                                A_long(ReadInteger(*frame, 1, kMaxTicks))};
  // Example: 30000 ticks a second and 1001 a frame give about 29.97 frames per second, while 1000
  // and 2 give 500.
  const double rate = double(base.scale) / double(base.frame_ticks);
  if (rate < kMinRate || rate > kMaxRate)
    ThrowValueError(*time_base, BaseText(base) + " is " + NumberText(rate) +
                                    " frames per second, outside the valid range from 1 to 999 frames per second");
  // Expects comp.frame_rate to already hold the document's frame_rate; both keys may be given only
  // when they agree within kFrameRateAgreement.
  if (const auto frame_rate = FindMember(node, "frame_rate");
      frame_rate && std::abs(comp.frame_rate - rate) > kFrameRateAgreement) {
    ThrowValueError(*frame_rate, NumberText(comp.frame_rate) + " frames per second disagrees with time_base (" +
                                     BaseText(base) + ": " + NumberText(rate) +
                                     " frames per second); leave one out or make them agree");
  }
  comp.time_base = base;
  comp.frame_rate = rate;
}

void CheckCompTimesFit(const JsonNode& node, const minihost::Composition& comp) {
  const int64_t end = minihost::CompEndTicks(comp);
  if (end <= kMaxTicks) return;
  // The error points at time_base when one is set, otherwise at duration, and at the composition
  // itself when that key is absent.
  const JsonNode at = FindMember(node, comp.time_base ? "time_base" : "duration").value_or(node);
  ThrowValueError(at, "the composition's " + std::to_string(minihost::FrameCount(comp)) + " frames of " +
                          std::to_string(minihost::CompTimeBase(comp).frame_ticks) + " ticks end at tick " +
                          std::to_string(end) + ", past the host's 32-bit times (at most " + std::to_string(kMaxTicks) +
                          "): shorten the duration or count fewer ticks a frame");
}

std::optional<nlohmann::ordered_json> TimeBaseJson(const minihost::Composition& comp) {
  if (!comp.time_base) return std::nullopt;
  const minihost::TimeBase base = *comp.time_base;
  const minihost::TimeBase usual = minihost::DefaultTimeBase(comp.frame_rate);
  // A base equal to the default is left out, because reading the scene back without it gives that
  // same base.
  if (base.scale == usual.scale && base.frame_ticks == usual.frame_ticks) return std::nullopt;
  return nlohmann::ordered_json{{"ticks_per_second", base.scale}, {"ticks_per_frame", base.frame_ticks}};
}

} // namespace ravelline_render
