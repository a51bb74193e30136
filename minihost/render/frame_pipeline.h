// The host's frame pipeline: one frame of the composition, end to end.
//
// For frame N the host computes the frame's times (minihost/render/frame_times.h),
// renders the layer's own image into the input world, builds the params array
// with every parameter's value at the frame's composition time, and sends
// PF_Cmd_RENDER with an output world the size of the layer frame
// (minihost/render/layer_frame.h). It then composites the effect's output
// over the composition's background: a text layer's as it is, since its
// transform is drawn in (it is continuously rasterized); any other layer's
// with its transform at the frame's time, the layer-to-composition matrix
// that AEGP_GetLayerToWorldXform gives, reduced to the plane.
//
// PF_InData of the render: current_time (the layer time of the frame),
// time_step and local_time_step (layer ticks per frame), total_time,
// time_scale, shutter_angle and shutter_phase (see frame_times.h),
// downsample_x/y, quality and field from the options, width and height of the
// layer frame at full resolution (the downsample does not change them; a
// text layer's are the composition's), extent_hint over the whole input
// world, and pre_effect_source_origin_x/y 0: every frame's corner is its
// source's corner.
//
// Everything the pipeline allocates for the command is released when it
// returns; the layer output and the composited frame are handed to the caller.
//
// Several threads may render frames of one host at once, as a real host's
// render threads do: each holds the project unchanged while its frame renders
// (ProjectReading), and the module's writes from a UI command on another
// thread wait for the frames in flight.
//
//   minihost::Host host;
//   host.LoadModule(path);
//   host.GlobalSetup();
//   host.ParamsSetup();
//   minihost::FrameResult frame = minihost::RenderFrameAt(host, 10, {});
#pragma once

#include <memory>
#include <string>

#include "minihost/pixels/world_buffer.h"
#include "minihost/render/comp_render.h"
#include "minihost/render/frame_times.h"
#include "minihost/render/layer_frame.h"
#include "pf_effect.h"

namespace minihost {

class Host;

struct FrameResult {
  PF_Err err = PF_Err_NONE;                  // the first failing render command's result
  std::string return_msg;                    // out_data.return_msg after that command
  PF_OutFlags err_out_flags = 0;             // out_data.out_flags after that command
  PF_OutFlags out_flags = 0;                 // out_data.out_flags after the kept layer's command
  FrameTimes times;                          // what in_data carried
  FrameGeometry geometry;                    // the size of the layer's worlds and what they hold
  std::unique_ptr<WorldBuffer> layer_output; // the effect's output world
  // The composition frame (background, and every layer whose effects
  // succeeded composited over it), at the downsample.
  std::unique_ptr<WorldBuffer> comp_frame;
};

// Renders frame `frame` of the main composition through the module, every
// layer and every instance (minihost/render/comp_render.h). The result keeps
// the effect output of `kept_layer` (by default the layer the host stands on
// outside renders: the first with an effect). Throws FontError when a layer's
// font cannot be found, FrameError when a world cannot be had and
// FootageError when a footage frame cannot; a module's failure is reported in
// the result.
FrameResult RenderFrameAt(Host& host, int frame, const FrameOptions& options = {}, const Layer* kept_layer = nullptr);

} // namespace minihost
