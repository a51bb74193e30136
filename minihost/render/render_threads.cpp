/*
 * Keeps, per host, one record for each render thread in a map keyed by thread id and guarded by
 * one mutex: its name, the frame it is on, a progress counter, what it waits for and a pending
 * hang message. RenderThreadScope resets and names the record for a scope and erases it at the
 * end. A thread_local pointer to the caller's counter lets NoteRenderProgress count without the
 * lock, while waiters read another thread's counter through RenderProgressOf. A hang message is
 * built from a snapshot of every record, and a hang noted for a thread stays until TakeRenderHang
 * takes it.
 */
#include "minihost/render/render_threads.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "minihost/host.h"
#include "minihost/render/host_frame.h"
#include "minihost/shown_text.h"

namespace minihost {
namespace {

// The counter sits behind a shared_ptr so the thread_local pointer and the record share it;
// resetting a record makes a new counter, which is why callers repoint thread_progress afterwards.
struct ThreadState {
  std::string name;
  int frame = -1; // none
  std::shared_ptr<std::atomic<std::uint64_t>> progress = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Set together by NoteRenderWait; waits_for is matched against the snapshot's ids when the
  // message is built.
  bool waiting = false;
  std::thread::id waits_for;
  std::string wait_what;
  std::optional<std::string> hang;
};

struct RenderThreadsState {
  explicit RenderThreadsState(Host&) {}
  std::mutex mutex;
  std::map<std::thread::id, ThreadState> threads;
  // Never reset, so default names such as "thread 1" and "thread 2" do not repeat within a host's
  // life.
  int unnamed = 0;
};

// The progress counter of the calling thread: that of the host it last
// registered with.
thread_local std::shared_ptr<std::atomic<std::uint64_t>> thread_progress;

// The calling thread's state (the lock held), made on first use with a name
// of its own.
ThreadState& ThisThread(RenderThreadsState& state) {
  // try_emplace keeps an existing record as it is; only a new one gets a default name.
  auto [it, added] = state.threads.try_emplace(std::this_thread::get_id());
  if (added) it->second.name = "thread " + std::to_string(++state.unnamed);
  if (thread_progress != it->second.progress) thread_progress = it->second.progress;
  return it->second;
}

// Matches by address, so only a composition of this project gets a name; any other falls back to
// the generic text.
std::string CompositionName(const Project& project, const Composition* comp) {
  if (comp == &project.comp) return "the main composition";
  for (const auto& [name, other] : project.compositions) {
    if (&other == comp) return "the composition " + QuotedText(name);
  }
  return "a composition";
}

} // namespace

RenderThreadScope::RenderThreadScope(Host& host, std::string name) : host_(host) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  ThreadState& thread = ThisThread(state);
  // Without the reset, a reused id would inherit a stale frame, wait or hang, and the old counter.
  thread = ThreadState{}; // a thread id of a thread that ended may come again
  thread.name = std::move(name);
  thread_progress = thread.progress;
}

RenderThreadScope::~RenderThreadScope() {
  RenderThreadsState& state = host_.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  // Once erased, RenderProgressOf returns 0 for this id and a waiter's line names its owner "a
  // thread that has stopped".
  state.threads.erase(std::this_thread::get_id());
  thread_progress.reset();
}

void CountRenderProgress(Host& host) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  // Only the side effects of ThisThread are wanted: a record if there was none, and
  // thread_progress pointing at it.
  ThisThread(state);
}

void NoteRenderThreadFrame(Host& host, int frame) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  ThisThread(state).frame = frame;
}

void NoteRenderProgress() {
  // Relaxed is enough: waiters only compare the count for change. A thread that never registered
  // counts nothing.
  if (thread_progress) thread_progress->fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t RenderProgressOf(Host& host, std::thread::id id) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  // The caller is registered on the way; any other id without a record reads as 0.
  if (id == std::this_thread::get_id()) return ThisThread(state).progress->load();
  const auto it = state.threads.find(id);
  return it == state.threads.end() ? 0 : it->second.progress->load();
}

void NoteRenderWait(Host& host, std::thread::id owner, const std::string& what) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  ThreadState& me = ThisThread(state);
  // An empty `what` clears the wait; the owner is stored either way but only read while waiting.
  me.waiting = !what.empty();
  me.waits_for = owner;
  me.wait_what = what;
}

void NoteRenderHang(Host& host, const std::string& message) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  std::optional<std::string>& hang = ThisThread(state).hang;
  if (!hang) hang = message; // the first one says most
}

std::optional<std::string> TakeRenderHang(Host& host) {
  RenderThreadsState& state = host.State<RenderThreadsState>();
  std::lock_guard lock(state.mutex);
  // Taking clears it, so one hang fails one frame and is not reported again for the next.
  return std::exchange(ThisThread(state).hang, std::nullopt);
}

std::string RenderThreadsHangMessage(Host& host) {
  struct Line {
    std::thread::id id;
    ThreadState thread;
  };
  std::vector<Line> lines;
  {
    RenderThreadsState& state = host.State<RenderThreadsState>();
    std::lock_guard lock(state.mutex);
    ThisThread(state);
    // Records are copied under the lock; InnermostTargetOf is then called without holding it.
    for (const auto& [id, thread] : state.threads) lines.push_back({id, thread});
  }
  std::string message = "the render threads hang:";
  const char* separator = " ";
  for (const Line& line : lines) {
    message += separator;
    separator = "; ";
    message += line.thread.name;
    // Frames count from 0 here and from 1 in the message: frame 11 shows as "frame 12".
    if (line.thread.frame >= 0) message += " (frame " + std::to_string(line.thread.frame + 1) + ")";
    if (line.thread.waiting) {
      std::string owner = "a thread that has stopped";
      for (const Line& other : lines) {
        if (other.id == line.thread.waits_for) owner = other.thread.name;
      }
      message += " waits for " + owner + "'s " + line.thread.wait_what;
      continue;
    }
    const std::optional<HostTarget> target = InnermostTargetOf(host, line.id);
    if (target && target->effect != nullptr) {
      message += " renders the effect of the layer " + QuotedText(target->layer->name) + " in " +
                 CompositionName(host.project(), target->comp) + " and makes no host call";
    } else {
      message += " makes no host call";
    }
  }
  return message;
}

} // namespace minihost
