// Proves that the cross-built static cairo rasterises on Windows: fills a
// half-transparent red square on a 10x10 ARGB32 surface and checks one pixel
// inside it and one outside, in cairo's premultiplied 32-bit words.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Deleters for std::unique_ptr, so the surface and context are destroyed on every return path.
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// Surface width and height in pixels.
constexpr int kSize = 10;
// Red at alpha 0.5, premultiplied: alpha 0x80, red 0x80.
constexpr std::uint32_t kInsidePixel = 0x80800000u;
// Fully transparent black: the fill must not reach (0, 0).
constexpr std::uint32_t kOutsidePixel = 0x00000000u;

// The row starts at y × stride, and the stride can be wider than 4 × width; pixel (5, 5) is at 5 ×
// stride + 20.
std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  // Flushing makes sure any pending drawing is in the data before it is read.
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  std::uint32_t pixel = 0;
  // memcpy reads the native-order 32-bit word in which ARGB32 stores a pixel, with no alignment or
  // aliasing concerns.
  std::memcpy(&pixel, row + x * sizeof pixel, sizeof pixel);
  return pixel;
}

// Returns the context's status after the fill; the context is destroyed when `context` goes out of
// scope.
cairo_status_t FillSquare(cairo_surface_t* surface) {
  ContextPtr context(cairo_create(surface));
  cairo_set_source_rgba(context.get(), 1.0, 0.0, 0.0, 0.5);
  // Covers x and y from 2 to 8, so (5, 5) lies inside and (0, 0) outside.
  cairo_rectangle(context.get(), 2.0, 2.0, 6.0, 6.0);
  cairo_fill(context.get());
  return cairo_status(context.get());
}

} // namespace

int main() {
  // A failed creation returns an error surface rather than null, so the status is checked.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "surface: %s\n", cairo_status_to_string(status));
    return 1;
  }
  if (const cairo_status_t status = FillSquare(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "fill: %s\n", cairo_status_to_string(status));
    return 1;
  }
  const std::uint32_t inside = PixelAt(surface.get(), 5, 5);
  const std::uint32_t outside = PixelAt(surface.get(), 0, 0);
  std::printf("cairo %s: pixel (5,5) = 0x%08x, pixel (0,0) = 0x%08x\n", cairo_version_string(),
              static_cast<unsigned>(inside), static_cast<unsigned>(outside));
  // Exit status 1 when either pixel differs.
  if (inside != kInsidePixel || outside != kOutsidePixel) {
    std::fprintf(stderr, "expected 0x%08x inside and 0x%08x outside\n", static_cast<unsigned>(kInsidePixel),
                 static_cast<unsigned>(kOutsidePixel));
    return 1;
  }
  return 0;
}
