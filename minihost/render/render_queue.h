// The host's render queue: frames of the main composition rendered on
// several render threads at once, one frame per thread, as a real host renders
// under multi-frame rendering. The threads share the host's pixel pool and
// the renders of precompositions and upstream checkouts that more than one of
// them needs (minihost/render/shared_renders.h).
//
// Each frame is handed, on the thread that rendered it and as soon as it is
// done, to `finished` (frames in any order: writing a PNG file, say), then to
// `in_order`, one frame at a time in the order of the list (feeding a video).
// Threads render at most a window of frames ahead of the oldest frame not yet
// handed to `in_order`, so finished frames wait in memory only that far.
//
// The first failure (an exception of a render or of a callback) stops the
// queue: no frame starts after it, the frames being rendered finish and are
// handed on (to `finished` too) only while they come before it in the list, and once every thread is
// done the failure of the earliest failed frame is thrown: what rendering the
// frames one by one would have thrown.
#pragma once

#include <functional>
#include <span>

#include "minihost/render/frame_pipeline.h"

namespace minihost {

class Host;

struct QueueOptions {
  int render_threads = 1; // one renders on the calling thread
  FrameOptions frame;
  const Layer* kept_layer = nullptr; // as for RenderFrameAt
  // Renders one frame; RenderQueuedFrame when empty (a caller that words
  // failures its own way wraps it).
  std::function<FrameResult(int frame)> render;
};

// RenderFrameAt, and a RenderHangError when a wait of the calling thread ended as
// a hang during the frame (minihost/render/render_threads.h), whatever the
// module made of the failed call.
FrameResult RenderQueuedFrame(Host& host, int frame, const FrameOptions& options, const Layer* kept_layer);

using QueuedFrameCallback = std::function<void(int frame, FrameResult& result)>;

// Renders `frames` (frame numbers of the main composition, from 0).
void RenderQueue(Host& host, std::span<const int> frames, const QueueOptions& options,
                 const QueuedFrameCallback& finished, const QueuedFrameCallback& in_order);

} // namespace minihost
