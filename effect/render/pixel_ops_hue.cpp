/*
 * Defines the per-column hue callback. A null refcon or a destination with no rows is skipped, and
 * each call rebuilds the matrix from the angle.
 */
#include "render/pixel_ops_hue.h"

namespace ravelline {

A_Err HueRotateColumn(void* refcon, A_long /*thread_index*/, A_long i, A_long /*iterations*/) {
  const auto* rotation = static_cast<const HueRotateRefcon*>(refcon);
  if (rotation == nullptr || rotation->destination.height < 1) return A_Err_NONE;
  HueRotateColumnOf(rotation->source, rotation->destination, i, HueMatrixFor(rotation->angle));
  return A_Err_NONE;
}

} // namespace ravelline
