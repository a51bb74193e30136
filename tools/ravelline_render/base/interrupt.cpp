#include "tools/ravelline_render/base/interrupt.h"

#include <atomic>

namespace ravelline_render {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one state a signal handler may touch: the first stop signal, and how
// many came.
std::atomic<int> recorded_signal{0};
std::atomic<int> signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may store only to a lock-free atomic");

extern "C" void RecordStopSignal(int signal) {
  int none = 0;
  recorded_signal.compare_exchange_strong(none, signal);
  signal_count.fetch_add(1);
}

} // namespace

InterruptHandlers::InterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no SA_RESTART: waits end with EINTR
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &action, &previous_[i]);
    // A signal the tool was started to ignore (nohup's SIGHUP) stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) sigaction(kStopSignals[i], &previous_[i], nullptr);
  }
}

InterruptHandlers::~InterruptHandlers() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
}

int InterruptSignal() { return recorded_signal.load(); }

int InterruptCount() { return signal_count.load(); }

void ThrowIfInterrupted() {
  if (const int signal = InterruptSignal(); signal != 0) throw Interrupted(signal, "stopped by " + SignalName(signal));
}

std::string SignalName(int signal) {
  switch (signal) {
  case SIGINT:
    return "SIGINT";
  case SIGTERM:
    return "SIGTERM";
  case SIGHUP:
    return "SIGHUP";
  default:
    return "signal " + std::to_string(signal);
  }
}

} // namespace ravelline_render
