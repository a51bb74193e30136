// The pixels of a footage layer: a still, a numbered sequence of stills or a
// video, as frames at layer times. The host asks for a frame whenever it
// renders the layer; whoever opens the file (the renderer) decides how it is
// decoded, so the host itself reads no image or video format.
#pragma once

#include <memory>
#include <stdexcept>

#include "minihost/pixels/world_buffer.h"

namespace minihost {

// A frame that cannot be had: the file went away, or the decoder failed.
class FootageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // The size of every frame, in pixels.
  virtual A_long width() const = 0;
  virtual A_long height() const = 0;

  // The frame shown at `layer_seconds` (before the first frame: the first;
  // after the last: the last), as an 8-bit world of straight colour
  // (alpha 255 where the footage has no alpha). Safe to call from several
  // threads at once. Throws FootageError.
  virtual std::shared_ptr<const WorldBuffer> FrameAt(double layer_seconds) = 0;
};

} // namespace minihost
