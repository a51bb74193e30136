/*
 * Draws a layer's own image into a new world the size of its frame. The geometry comes from
 * LayerFrameAt and the world from NewFrameWorld. RasterizeLayer fills the world through the
 * layer-to-frame matrix at the given time. The second overload resolves the calling thread's
 * target first.
 */
#include "minihost/render/layer_render.h"

#include <string>

#include "minihost/host.h"
#include "minihost/render/comp_render.h"
#include "minihost/render/host_frame.h"
#include "minihost/text/layer_image.h"
#include "minihost/text/text_cache.h"

namespace minihost {

LayerImage RenderLayerImage(Host& host, const Composition& comp, const Layer& layer, double comp_seconds,
                            double scale_x, double scale_y) {
  LayerImage image;
  TextCache& cache = HostTextCache(host);
  image.geometry = LayerFrameAt(host.project(), comp, layer, scale_x, scale_y);
  image.world = NewFrameWorld(host, image.geometry.width, image.geometry.height, "the layer frame");
  const PF_EffectWorld world = image.world->View();
  // The raster target only points at the pixels; they stay owned by image.world, which is returned
  // with them.
  const RasterTarget target{world.data, world.rowbytes, int(world.width), int(world.height),
                            LayerToFrameMatrix(image.geometry, comp, layer, comp_seconds)};
  // A false result from the rasterizer becomes a host-side FrameError, not a module error.
  if (!RasterizeLayer(layer, cache, target)) {
    throw FrameError("the layer's image cannot be drawn");
  }
  return image;
}

LayerImage RenderLayerImage(Host& host, double comp_seconds, double scale_x, double scale_y) {
  const HostTarget target = CurrentTarget(host);
  return RenderLayerImage(host, *target.comp, *target.layer, comp_seconds, scale_x, scale_y);
}

} // namespace minihost
