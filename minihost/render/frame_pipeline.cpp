/*
 * Renders one frame of the project's composition. The downsample is turned into scales, the
 * project-reading and frame scopes are held for the whole render, and the kept layer is chosen.
 * The CompRender's first failure and the kept layer's output are then copied into the FrameResult.
 */
#include "minihost/render/frame_pipeline.h"

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/time_base.h"

namespace minihost {

FrameResult RenderFrameAt(Host& host, int frame, const FrameOptions& options, const Layer* kept_layer) {
  CompRender render;
  render.options = options;
  render.scale_x = DownsampleFactor(options.downsample_x);
  render.scale_y = DownsampleFactor(options.downsample_y);
  ProjectReading reading(host); // the project stays as it is until the frame is composited
  RenderingFrame rendering(host, frame);
  // With no layer given, the current target's layer is kept; it is dereferenced below, so it must
  // not be null.
  render.kept_layer = kept_layer != nullptr ? kept_layer : CurrentTarget(host).layer;

  Composition& comp = host.project().comp;
  const A_Time comp_time = CompTimeOfFrame(comp, frame);
  FrameResult result;
  result.comp_frame = RenderComposition(host, render, comp, comp_time);
  result.err = render.err;
  result.return_msg = render.return_msg;
  result.err_out_flags = render.err_out_flags;
  result.out_flags = render.out_flags;
  // The times are recomputed here with the frame number, not taken from render.times.
  result.times = FrameTimesAt(comp, *render.kept_layer, comp_time, frame);
  result.geometry = render.geometry;
  result.layer_output = std::move(render.layer_output);
  // layer_output is empty whenever RenderComposition never reached the kept layer, for example
  // when it is hidden at this time or is a null layer.
  if (!result.layer_output) { // the kept layer is not shown, or has no effect: its frame, cleared
    const Layer& layer = *render.kept_layer;
    result.geometry = LayerFrameAt(host.project(), comp, layer, render.scale_x, render.scale_y);
    result.layer_output = NewFrameWorld(host, result.geometry.width, result.geometry.height, "the layer frame");
  }
  return result;
}

} // namespace minihost
