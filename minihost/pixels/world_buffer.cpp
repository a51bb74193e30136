/*
 * Checks a world's size against the host's limits, builds a WorldBuffer around a block taken from
 * the pool, and hands that block back when the buffer is destroyed. View wraps the buffer in the
 * record a module sees, tagged with the buffer's address, and CopyWorld duplicates the pixels.
 */
#include "minihost/pixels/world_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace minihost {

bool WorldSizeAllowed(A_long width, A_long height, std::int64_t most_pixels) {
  if (width < 1 || height < 1 || width > kMaxWorldSide || height > kMaxWorldSide) return false;
  // The product is taken in 64 bits so that sides up to 32768 cannot overflow: 32768 x 8192 is
  // exactly 2^28 and passes, while one more row fails.
  return std::int64_t(width) * height <= std::min(most_pixels, kMaxWorldPixels);
}

WorldBuffer::WorldBuffer(A_long width, A_long height, WorldFormat format, WorldStart start)
    : width_(width), height_(height), rowbytes_(PaddedRowBytes(width, format)), format_(format) {
  const std::size_t size = std::size_t(rowbytes_) * std::size_t(height_);
  block_ = TakeWorldBlock(size);
  data_ = block_.data;
  // Only a block that comes back from the pool needs clearing, because a fresh calloc block is
  // already zero.
  if (start == WorldStart::kZeroed && !block_.zeroed) std::memset(data_, 0, size);
}

WorldBuffer::~WorldBuffer() { ReturnWorldBlock(block_); }

PF_EffectWorld WorldBuffer::View() const {
  PF_EffectWorld world{};
  world.reserved0 = const_cast<WorldBuffer*>(this);
  world.world_flags = format_ == WorldFormat::kArgbFloat ? kWorldFlagFloat : 0;
  world.data = reinterpret_cast<PF_PixelPtr>(data_);
  world.rowbytes = rowbytes_;
  world.width = width_;
  world.height = height_;
  world.extent_hint = PF_Rect{0, 0, width_, height_};
  world.pix_aspect_ratio = PF_RationalScale{1, 1};
  return world;
}

std::unique_ptr<WorldBuffer> CopyWorld(const WorldBuffer& world) {
  auto copy = std::make_unique<WorldBuffer>(world.width(), world.height(), world.format(), WorldStart::kOverwritten);
  // Both buffers share width and format, so they have equal rowbytes, and the padding between rows
  // is copied along with the pixels.
  std::memcpy(copy->data(), world.data(), std::size_t(world.rowbytes()) * std::size_t(world.height()));
  return copy;
}

} // namespace minihost
