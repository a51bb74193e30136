/*
 * Builds the canvas's cairo surface and context, marking it valid only when both exist without
 * error. Copy flushes cairo, picks a row converter for the canvas format and lets the host run it
 * once per world row.
 */
#include "draw/cairo_canvas.h"

#include <string>

#include "host/return_message.h"

namespace ravelline {

Cairo::Cairo(A_long width, A_long height, PF_InData* in_data, PF_OutData* out_data) {
  if (width < 1 || height < 1 || in_data == nullptr) {
    SetReturnMessage(
        "Ravelline err: Cairo Class passed invalid args: " + std::to_string(width) + ", " + std::to_string(height),
        out_data);
    return;
  }
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  in_data_ = in_data;
  out_data_ = out_data;
  // Always ARGB32 here, so Copy picks CopyRow8.
  pixel_format_ = PF_PixelFormat_ARGB32;
  // A null surface or context returns without a text and leaves valid_ false.
  if (!surface_) return;
  context_.reset(cairo_create(surface_.get()));
  if (!context_) return;
  if (UpdateStatus() != CAIRO_STATUS_SUCCESS) {
    SetReturnMessage("Ravelline err: Cairo Class couldn't create cairo_surface", out_data_);
    return;
  }
  // valid_ is set before the source colour, so a failure there leaves the canvas valid, with a
  // text.
  valid_ = true;
  cairo_set_source_rgba(context_.get(), 1.0, 1.0, 1.0, 1.0);
  if (UpdateStatus() != CAIRO_STATUS_SUCCESS) SetReturnMessage("Ravelline err setting source RGBA", out_data_);
}

cairo_status_t Cairo::UpdateStatus() {
  status_ = context_ ? cairo_status(context_.get()) : CAIRO_STATUS_NULL_POINTER;
  return status_;
}

PF_Err Cairo::Copy(PF_EffectWorld* world, HostSuiteCache& suites) {
  if (UpdateStatus() != CAIRO_STATUS_SUCCESS) {
    SetReturnMessage("Error: Cairo Copy had error before attemping to perform copy", out_data_);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  if (world == nullptr || world->data == nullptr || world->width < 1 || world->height < 1) {
    const A_long width = world != nullptr ? world->width : 0;
    const A_long height = world != nullptr ? world->height : 0;
    SetReturnMessage(
        "Error: Cairo Copy sent void PF_EffectWorld " + std::to_string(width) + ", " + std::to_string(height),
        out_data_);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  cairo_surface_flush(surface_.get()); // drawing done, pixels read directly
  CopyRefcon refcon{world, cairo_image_surface_get_data(surface_.get()),
                    cairo_image_surface_get_stride(surface_.get())};

  const char* message = nullptr;
  const AEGP_IterateGenericFunc row = CopyRowFor(pixel_format_, &message);
  if (row == nullptr) {
    SetReturnMessage(message, out_data_);
    // An unconverted format sets a text but returns PF_Err_NONE, with the world untouched.
    return PF_Err_NONE;
  }
  // One iteration per world row: the world must be no taller or wider than the canvas.
  return suites.IterateSuite1()->AEGP_IterateGeneric(world->height, &refcon, row);
}

} // namespace ravelline
