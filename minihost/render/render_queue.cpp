#include "minihost/render/render_queue.h"

#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/render_threads.h"
#include "minihost/render/shared_renders.h"

namespace minihost {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

class Queue {
 public:
  Queue(Host& host, std::span<const int> frames, const QueueOptions& options, const QueuedFrameCallback& finished,
        const QueuedFrameCallback& in_order)
      : host_(host),
        frames_(frames),
        options_(options),
        finished_(finished),
        in_order_(in_order),
        window_(size_t(options.render_threads) * 2) {}

  void RenderThread(int number) {
    HostScope scope(host_);
    RenderThreadScope thread(host_, "render thread " + std::to_string(number));
    for (size_t i = NextFrame(); i != kNone; i = NextFrame()) {
      try {
        NoteRenderThreadFrame(host_, frames_[i]);
        FrameResult result = options_.render
                                 ? options_.render(frames_[i])
                                 : RenderQueuedFrame(host_, frames_[i], options_.frame, options_.kept_layer);
        if (AfterFailure(i)) continue; // one thread would never have rendered it
        if (finished_) finished_(frames_[i], result);
        Deliver(i, std::move(result));
      } catch (...) {
        TakeRenderHang(host_); // said by the failure, or a failure of its own
        Fail(i, std::current_exception());
      }
    }
  }

  // Whether frame `index` comes after a frame that failed.
  bool AfterFailure(size_t index) {
    std::lock_guard lock(mutex_);
    return index > failed_index_ && failed_index_ != kNone;
  }

  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // The next frame to render, once the window allows it; kNone when the queue
  // is done or stopped.
  size_t NextFrame() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || next_ >= frames_.size() || next_ < delivered_ + window_; });
    if (stopped_ || next_ >= frames_.size()) return kNone;
    return next_++;
  }

  // Hands frames to in_order while the next one in the list is ready; one
  // thread at a time does it.
  void Deliver(size_t index, FrameResult result) {
    std::unique_lock lock(mutex_);
    ready_.emplace(index, std::move(result));
    while (!delivering_) {
      const auto next = ready_.find(delivered_);
      if (next == ready_.end() || delivered_ >= failed_index_) break;
      const size_t at = delivered_;
      FrameResult frame = std::move(next->second);
      ready_.erase(next);
      delivering_ = true;
      lock.unlock();
      try {
        if (in_order_) in_order_(frames_[at], frame);
      } catch (...) {
        lock.lock();
        delivering_ = false;
        lock.unlock();
        Fail(at, std::current_exception());
        return;
      }
      lock.lock();
      delivering_ = false;
      ++delivered_;
      changed_.notify_all();
    }
  }

  void Fail(size_t index, std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (index < failed_index_) {
      failed_index_ = index;
      failure_ = failure;
    }
    changed_.notify_all();
  }

  Host& host_;
  std::span<const int> frames_;
  const QueueOptions& options_;
  const QueuedFrameCallback& finished_;
  const QueuedFrameCallback& in_order_;
  const size_t window_;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;      // the next frame to hand out
  size_t delivered_ = 0; // frames handed to in_order so far
  bool delivering_ = false;
  std::map<size_t, FrameResult> ready_;
  bool stopped_ = false;
  size_t failed_index_ = kNone;
  std::exception_ptr failure_;
};

} // namespace

FrameResult RenderQueuedFrame(Host& host, int frame, const FrameOptions& options, const Layer* kept_layer) {
  const auto throw_hang = [&] {
    if (std::optional<std::string> hang = TakeRenderHang(host)) throw RenderHangError(*hang);
  };
  TakeRenderHang(host); // one of an earlier frame has been said
  FrameResult result;
  try {
    result = RenderFrameAt(host, frame, options, kept_layer);
  } catch (...) { // a failure the hang brought about: the hang says more
    throw_hang();
    throw;
  }
  throw_hang();
  return result;
}

void RenderQueue(Host& host, std::span<const int> frames, const QueueOptions& options,
                 const QueuedFrameCallback& finished, const QueuedFrameCallback& in_order) {
  Queue queue(host, frames, options, finished, in_order);
  if (options.render_threads <= 1) {
    queue.RenderThread(1);
  } else {
    std::vector<std::jthread> threads;
    threads.reserve(size_t(options.render_threads));
    for (int t = 1; t <= options.render_threads; ++t) threads.emplace_back([&queue, t] { queue.RenderThread(t); });
  }
  queue.RethrowFailure();
}

} // namespace minihost
