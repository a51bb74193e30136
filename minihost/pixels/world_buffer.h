// Pixel memory the host owns: one zero-filled, aligned block per world, with
// rows padded the way a host pads them, so no module can assume tight rows.
// The blocks come from and go back to the host's pool of pixel memory
// (minihost/pixels/world_pool.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "minihost/pixels/world_pool.h"
#include "pf_world.h"

namespace minihost {

enum class WorldFormat { kArgb8, kArgbFloat };

// The host marks its float worlds in `world_flags` so any copy of the record
// still says what its pixels are.
constexpr PF_WorldFlags kWorldFlagFloat = 1 << 8;

inline A_long BytesPerPixel(WorldFormat format) {
  return format == WorldFormat::kArgb8 ? A_long(sizeof(PF_Pixel8)) : A_long(sizeof(PF_PixelFloat));
}

// Rows are rounded up to 64 bytes and given 16 bytes more.
inline A_long PaddedRowBytes(A_long width, WorldFormat format) {
  const A_long tight = width * BytesPerPixel(format);
  return (tight + 63) / 64 * 64 + 16;
}

inline bool IsFloatWorld(const PF_EffectWorld& world) { return (world.world_flags & kWorldFlagFloat) != 0; }

inline PF_Pixel8* PixelRow8(const PF_EffectWorld& world, A_long y) {
  return reinterpret_cast<PF_Pixel8*>(reinterpret_cast<std::uint8_t*>(world.data) + std::ptrdiff_t(y) * world.rowbytes);
}

inline PF_PixelFloat* PixelRowFloat(const PF_EffectWorld& world, A_long y) {
  return reinterpret_cast<PF_PixelFloat*>(reinterpret_cast<std::uint8_t*>(world.data) +
                                          std::ptrdiff_t(y) * world.rowbytes);
}

// The largest side and pixel count the host allocates.
constexpr A_long kMaxWorldSide = 32768;
constexpr std::int64_t kMaxWorldPixels = std::int64_t(1) << 28;

// What a new world's pixels hold: zeros, or whatever its block held, for a
// world its maker overwrites whole before anyone reads it.
enum class WorldStart { kZeroed, kOverwritten };

class WorldBuffer {
 public:
  // Throws std::bad_alloc when the memory cannot be had; sizes must be
  // checked with WorldSizeAllowed first.
  WorldBuffer(A_long width, A_long height, WorldFormat format, WorldStart start = WorldStart::kZeroed);
  ~WorldBuffer();
  WorldBuffer(const WorldBuffer&) = delete;
  WorldBuffer& operator=(const WorldBuffer&) = delete;

  A_long width() const { return width_; }
  A_long height() const { return height_; }
  A_long rowbytes() const { return rowbytes_; }
  WorldFormat format() const { return format_; }
  std::uint8_t* data() const { return data_; }

  // The record a module sees: whole-world extent hint, square pixels, and
  // this buffer's address in `reserved0` so the host can find it again.
  PF_EffectWorld View() const;

 private:
  A_long width_;
  A_long height_;
  A_long rowbytes_;
  WorldFormat format_;
  WorldBlock block_;
  std::uint8_t* data_;
};

// A new buffer holding the same pixels (std::bad_alloc when the memory
// cannot be had).
std::unique_ptr<WorldBuffer> CopyWorld(const WorldBuffer& world);

// Whether the host allocates a world of this size: sides from 1 to
// kMaxWorldSide and at most `most_pixels` pixels in all (never more than
// kMaxWorldPixels).
bool WorldSizeAllowed(A_long width, A_long height, std::int64_t most_pixels = kMaxWorldPixels);

// The buffer a record was made from (by View), or null.
inline void* WorldBufferTag(const PF_EffectWorld& world) { return world.reserved0; }

} // namespace minihost
