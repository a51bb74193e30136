#include "minihost/render/shared_renders.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

#include "minihost/footage/frame_source.h"
#include "minihost/host.h"
#include "minihost/render/render_threads.h"
#include "minihost/text/font.h"

namespace minihost {
namespace {

struct SharedEntry {
  std::thread::id owner;
  std::string what;
  bool done = false;
  int waiters = 0;
  std::optional<SharedImage> result; // for the waiters
  // Throws, on a waiting thread, an exception of its own like the render's:
  // one exception object is never shared between threads.
  std::function<void()> throw_failure;
};

struct SharedRendersState {
  explicit SharedRendersState(Host&) {}
  std::mutex mutex;
  std::condition_variable finished;
  std::map<SharedRenderKey, std::shared_ptr<SharedEntry>> in_flight;
};

constexpr auto kWatchInterval = std::chrono::milliseconds(20);

// What the exception being handled was, as a function that throws a new one
// like it.
std::function<void()> FailureLikeCurrent() {
  try {
    throw;
  } catch (const RenderHangError& e) {
    return [text = std::string(e.what())] { throw RenderHangError(text); };
  } catch (const FrameError& e) {
    return [text = std::string(e.what())] { throw FrameError(text); };
  } catch (const FontError& e) {
    return [text = std::string(e.what())] { throw FontError(text); };
  } catch (const FootageError& e) {
    return [text = std::string(e.what())] { throw FootageError(text); };
  } catch (const std::bad_alloc&) {
    return [] { throw std::bad_alloc(); };
  } catch (const std::exception& e) {
    return [text = std::string(e.what())] { throw std::runtime_error(text); };
  } catch (...) {
    return [] { throw std::runtime_error("an unknown failure"); };
  }
}

SharedImage CopyImage(const SharedImage& image) {
  SharedImage copy;
  copy.image.geometry = image.image.geometry;
  if (image.image.world) copy.image.world = CopyWorld(*image.image.world);
  copy.err = image.err;
  copy.return_msg = image.return_msg;
  copy.err_out_flags = image.err_out_flags;
  return copy;
}

// Waits, the lock held, for `entry`, watching its owner's progress.
SharedImage AwaitShared(Host& host, SharedRendersState& state, std::unique_lock<std::mutex>& lock, SharedEntry& entry) {
  using Clock = std::chrono::steady_clock;
  ++entry.waiters;
  lock.unlock();
  NoteRenderWait(host, entry.owner, entry.what);
  std::uint64_t seen = RenderProgressOf(host, entry.owner);
  Clock::time_point last_progress = Clock::now();
  lock.lock();
  while (!entry.done) {
    state.finished.wait_for(lock, kWatchInterval);
    if (entry.done) break;
    lock.unlock();
    const std::uint64_t progress = RenderProgressOf(host, entry.owner);
    std::optional<std::string> hang;
    if (progress != seen) {
      seen = progress;
      last_progress = Clock::now();
      NoteRenderProgress(); // waiting for a thread that works is progress too
    } else if (Clock::now() - last_progress > host.hang_timeout) {
      hang = RenderThreadsHangMessage(host);
    }
    lock.lock();
    if (hang && !entry.done) {
      --entry.waiters;
      lock.unlock();
      NoteRenderWait(host, {}, "");
      NoteRenderHang(host, *hang);
      throw RenderHangError(*hang);
    }
  }
  --entry.waiters;
  lock.unlock(); // once done, the entry is only read
  NoteRenderWait(host, {}, "");
  if (entry.throw_failure) entry.throw_failure();
  return CopyImage(*entry.result);
}

} // namespace

SharedRenderKey MakeSharedRenderKey(const void* subject, const A_Time& time, double scale_x, double scale_y,
                                    int quality, int field) {
  SharedRenderKey key;
  key.subject = subject;
  const std::int64_t scale = time.scale == 0 ? 1 : std::int64_t(time.scale);
  const std::int64_t divisor = std::gcd(std::int64_t(time.value), scale);
  key.time_value = divisor == 0 ? time.value : time.value / divisor;
  key.time_scale = divisor == 0 ? scale : scale / divisor;
  key.scale_x = scale_x;
  key.scale_y = scale_y;
  key.quality = quality;
  key.field = field;
  return key;
}

SharedImage RenderShared(Host& host, const SharedRenderKey& key, const std::string& what,
                         const std::function<SharedImage()>& render) {
  SharedRendersState& state = host.State<SharedRendersState>();
  std::shared_ptr<SharedEntry> entry;
  {
    std::unique_lock lock(state.mutex);
    const auto it = state.in_flight.find(key);
    if (it != state.in_flight.end() && it->second->owner != std::this_thread::get_id()) {
      const std::shared_ptr<SharedEntry> theirs = it->second; // alive while this thread waits
      return AwaitShared(host, state, lock, *theirs);
    }
    if (it == state.in_flight.end()) { // a thread's own render inside itself is not shared with itself
      entry = std::make_shared<SharedEntry>();
      entry->owner = std::this_thread::get_id();
      entry->what = what;
      state.in_flight.emplace(key, entry);
    }
  }
  if (!entry) return render();

  CountRenderProgress(host); // a waiter watches this thread's progress
  std::optional<SharedImage> result;
  std::exception_ptr failure;
  std::function<void()> throw_failure;
  try {
    result = render();
  } catch (...) {
    failure = std::current_exception();
    throw_failure = FailureLikeCurrent();
  }
  // No thread comes to wait once the entry is out of the list; the copy for
  // those that wait is made outside the lock.
  int waiters = 0;
  {
    std::lock_guard lock(state.mutex);
    state.in_flight.erase(key);
    waiters = entry->waiters;
  }
  if (!failure && waiters > 0) {
    try {
      entry->result = CopyImage(*result);
    } catch (...) {
      throw_failure = FailureLikeCurrent();
    }
  }
  {
    std::lock_guard lock(state.mutex);
    entry->throw_failure = std::move(throw_failure);
    entry->done = true;
  }
  state.finished.notify_all();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

} // namespace minihost
