// Work shared between render threads, as a real host shares it: a frame of a
// precomposition, or a layer as an instance sees it at its input (an upstream
// checkout), that one thread is rendering is not rendered again by another.
// The second thread waits for the first one's result and takes a copy of it.
// Nothing is kept once the render is done: a later request renders again.
//
// A wait watches the thread it waits for (minihost/render/render_threads.h):
// when that thread makes no progress for the host's hang_timeout, the wait
// ends in a RenderHangError whose message says what every render thread does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "minihost/render/layer_render.h"
#include "pf_basic.h"

namespace minihost {

class Host;

// A wait that ended as a hang: its message says what every render thread
// waits for.
class RenderHangError : public FrameError {
 public:
  using FrameError::FrameError;
};

// What is rendered: a composition frame, or the input of an instance (or of
// a layer without one), at a time and a downsample.
struct SharedRenderKey {
  const void* subject = nullptr;
  std::int64_t time_value = 0; // the time as a fraction in lowest terms
  std::int64_t time_scale = 1;
  double scale_x = 1.0;
  double scale_y = 1.0;
  int quality = 0;
  int field = 0;
  auto operator<=>(const SharedRenderKey&) const = default;
};
SharedRenderKey MakeSharedRenderKey(const void* subject, const A_Time& time, double scale_x, double scale_y,
                                    int quality, int field);

// A render's result: the image, and the first failure of a module inside it
// (a precomposition's effects), with its message and out_flags.
struct SharedImage {
  LayerImage image;
  PF_Err err = PF_Err_NONE;
  std::string return_msg;
  PF_OutFlags err_out_flags = 0;
};

// `render()`'s result, or a copy of the result of the same render that
// another thread is doing (`what` names it in a hang's message). A failure of
// the render reaches every thread that waited for it, as an exception of the
// same kind and message (each thread its own).
SharedImage RenderShared(Host& host, const SharedRenderKey& key, const std::string& what,
                         const std::function<SharedImage()>& render);

} // namespace minihost
