// The host's render threads as a watchdog sees them. A thread that renders
// frames says so for a scope (RenderThreadScope): its name and the frame it
// is on. Each call the module makes on it counts as progress. When a thread
// waits for a render another thread is doing (minihost/render/shared_renders.h),
// it passes on the progress of the thread it waits for; a wait whose thread
// makes no progress for the host's hang_timeout is a hang, reported with
// every thread's state:
//
//   the render threads hang: render thread 1 (frame 12) waits for render
//   thread 2's frame of the composition "inner" at 0.5 s; render thread 2
//   (frame 13) renders the effect of the layer "title" in the composition
//   "inner" and has not called the host for 2.0 s
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace minihost {

class Host;

// Makes the calling thread one of `host`'s render threads, named `name`, for
// a scope.
class RenderThreadScope {
 public:
  RenderThreadScope(Host& host, std::string name);
  ~RenderThreadScope();
  RenderThreadScope(const RenderThreadScope&) = delete;
  RenderThreadScope& operator=(const RenderThreadScope&) = delete;

 private:
  Host& host_;
};

// Counts the calling thread's host calls as its progress from now on, under
// a name of its own when it has none: a thread that renders something
// another thread may wait for, without being one of the queue's threads.
void CountRenderProgress(Host& host);

// The frame the calling render thread is on (shown in a hang's message).
void NoteRenderThreadFrame(Host& host, int frame);

// Counts progress of the calling thread: a host call, or progress of the
// thread it waits for.
void NoteRenderProgress();

// The calling thread's progress so far, and that of the thread `id`.
std::uint64_t RenderProgressOf(Host& host, std::thread::id id);

// Marks the calling thread as waiting for `owner`'s `what` (empty: no longer
// waiting), for a hang's message.
void NoteRenderWait(Host& host, std::thread::id owner, const std::string& what);

// One line on what every render thread does now.
std::string RenderThreadsHangMessage(Host& host);

// Keeps a hang's message for the calling thread: the wait that found the hang
// fails with it, and the frame the thread renders fails with it too, whatever
// the module made of the failed call (TakeRenderHang).
void NoteRenderHang(Host& host, const std::string& message);
std::optional<std::string> TakeRenderHang(Host& host);

} // namespace minihost
