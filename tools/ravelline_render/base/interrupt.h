// Stopping a run on SIGINT, SIGTERM or SIGHUP. The handler does nothing but
// record the signal (an atomic store, safe in a handler); the run looks at
// the record between frames and where it waits, and unwinds by throwing
// Interrupted. On the way every owner cleans up as on any failure: worker
// processes and ffmpeg are killed and reaped, unfinished files are removed,
// and the frames already written stay. The tool then ends with 128 + the
// signal's number (130, 143, 129) and one line saying what it kept.
//
// The handlers are installed without SA_RESTART, so a wait in poll or
// waitpid returns at once with EINTR; the loops that retry after EINTR look
// at the record first where the wait could be long.
#pragma once

#include <csignal>
#include <stdexcept>
#include <string>

namespace ravelline_render {

// The signal that stops the run, as its exception.
class Interrupted : public std::runtime_error {
 public:
  Interrupted(int signal, const std::string& message) : std::runtime_error(message), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Installs the handlers for the signals above for its lifetime and puts the
// ones it found back when it goes; a signal that was ignored stays ignored.
// One at a time.
class InterruptHandlers {
 public:
  InterruptHandlers();
  ~InterruptHandlers();
  InterruptHandlers(const InterruptHandlers&) = delete;
  InterruptHandlers& operator=(const InterruptHandlers&) = delete;

 private:
  struct sigaction previous_[3];
};

// The first of the signals above that arrived while handlers were installed,
// or 0.
int InterruptSignal();
// How many of them arrived: a second one asks the tool not to wait for
// anything on its way out.
int InterruptCount();
// Throws Interrupted ("stopped by SIGTERM") once a signal has arrived.
void ThrowIfInterrupted();

// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for another.
std::string SignalName(int signal);
// The tool's exit code after `signal`: 128 + its number.
constexpr int InterruptedExitCode(int signal) { return 128 + signal; }

} // namespace ravelline_render
