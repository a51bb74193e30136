// The host renders a composition bottom-up. For each layer shown at the
// time, from the last in the list to the first:
//   - its source: the text, the solid, the footage frame, or a frame of the
//     precomposition at the layer's time in that composition's time base;
//   - its effects in order, each a PF_Cmd_RENDER to the module for that
//     instance, so each effect's input is the layer after the effects before
//     it;
//   - its transform through the parent chain (minihost/streams/layer_transform.h);
//   - its opacity and blend mode, into the composition; a layer without
//     effects is averaged across the shutter when the layer and the
//     composition both use motion blur (a layer with effects is placed once:
//     its effects draw its motion).
// Null layers are never drawn; they only move their children.
//
// Every command stands on its own instance (minihost/render/host_frame.h):
// the effect_ref, the times and every layer call answer for that instance's
// layer and composition. A layer whose effect fails is left out of the
// composition; the first failure is reported.
#pragma once

#include <memory>
#include <string>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/frame_times.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "pf_effect.h"

namespace minihost {

class Host;

struct FrameOptions {
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  PF_Quality quality = PF_Quality_HI;
  PF_Field field = PF_Field_FRAME;
};

// One render of a composition and the compositions inside it.
struct CompRender {
  FrameOptions options;
  double scale_x = 1.0; // the downsample factors
  double scale_y = 1.0;
  // The layer whose effects' output is kept (null: none).
  const Layer* kept_layer = nullptr;

  // The first module failure of any effect of the render, with its message
  // and out_flags (whether the module asked for the message to be shown).
  PF_Err err = PF_Err_NONE;
  std::string return_msg;
  PF_OutFlags err_out_flags = 0;
  // The kept layer's last effect command: its out_flags and times, the
  // geometry of its worlds and its output world.
  PF_OutFlags out_flags = 0;
  FrameTimes times;
  FrameGeometry geometry;
  std::unique_ptr<WorldBuffer> layer_output;
};

// An 8-bit world for a frame of `what`; throws FrameError when the host
// allows no world of that size.
std::unique_ptr<WorldBuffer> NewFrameWorld(const Host& host, A_long width, A_long height, const char* what);

// The downsample factor of a rational scale; throws FrameError unless positive.
double DownsampleFactor(const PF_RationalScale& s);

// Renders `comp` at `comp_time` (in its own time base). Throws FontError,
// FrameError or FootageError for what the host itself cannot do.
std::unique_ptr<WorldBuffer> RenderComposition(Host& host, CompRender& render, Composition& comp,
                                               const A_Time& comp_time);

// The target layer at the target's time as the target instance sees it at
// its input: the layer's source and the effects before that instance (all of
// them for a target without an instance). A failing effect before it throws
// FrameError.
LayerImage RenderEffectInput(Host& host, const HostTarget& target, double scale_x, double scale_y);

} // namespace minihost
