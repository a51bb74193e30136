#include "tools/ravelline_render/png_output.h"

#include <cairo.h>

#include "tools/ravelline_render/tool_errors.h"

namespace ravelline_render {
namespace {

struct SurfaceDestroyer {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroyer>;

struct ContextDestroyer {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextDestroyer>;

std::uint32_t* SurfaceRow(cairo_surface_t* surface, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                          std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface));
}

} // namespace

void WritePng(const PF_EffectWorld& world, const std::filesystem::path& path) {
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, world.width, world.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(path.string() + ": cannot make a " + std::to_string(world.width) + " x " +
                      std::to_string(world.height) +
                      " image: " + cairo_status_to_string(cairo_surface_status(surface.get())));
  cairo_surface_flush(surface.get());
  for (A_long y = 0; y < world.height; ++y) {
    const PF_Pixel8* in = minihost::PixelRow8(world, y);
    std::uint32_t* out = SurfaceRow(surface.get(), y);
    for (A_long x = 0; x < world.width; ++x) out[x] = PremultipliedArgb32(in[x]);
  }
  cairo_surface_mark_dirty(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw RenderError(path.string() + ": cannot write the PNG file: " + cairo_status_to_string(status));
}

std::unique_ptr<minihost::WorldBuffer> ReadPng(const std::filesystem::path& path) {
  const Surface png(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS)
    throw RenderError(path.string() +
                      ": cannot read the PNG file: " + cairo_status_to_string(cairo_surface_status(png.get())));
  // Whatever format the file gave, read it as ARGB32.
  const int width = cairo_image_surface_get_width(png.get());
  const int height = cairo_image_surface_get_height(png.get());
  const Surface argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  const cairo_status_t status = [&] {
    const Context cr(cairo_create(argb.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), png.get(), 0, 0);
    cairo_paint(cr.get());
    return cairo_status(cr.get());
  }();
  if (status != CAIRO_STATUS_SUCCESS)
    throw RenderError(path.string() + ": cannot convert the PNG image: " + cairo_status_to_string(status));
  cairo_surface_flush(argb.get());
  if (!minihost::WorldSizeAllowed(width, height)) throw RenderError(path.string() + ": the image is too large");
  auto world = std::make_unique<minihost::WorldBuffer>(width, height, minihost::WorldFormat::kArgb8);
  const PF_EffectWorld view = world->View();
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = SurfaceRow(argb.get(), y);
    PF_Pixel8* out = minihost::PixelRow8(view, y);
    for (int x = 0; x < width; ++x) out[x] = StraightPixel(in[x]);
  }
  return world;
}

} // namespace ravelline_render
