#include "tools/ravelline_render/studio/studio_command.h"

#include <pthread.h>

#include <csignal>
#include <ctime>
#include <ostream>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/studio/studio_access.h"
#include "tools/ravelline_render/studio/studio_scene.h"

namespace ravelline_render {
namespace {

// The stop signals, held back from every thread while the studio runs: the
// main thread takes them with sigwait, the server's threads never see them.
class HeldStopSignals {
 public:
  HeldStopSignals() {
    sigemptyset(&signals_);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, signal);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  }
  // A second stop signal that came while the studio stopped is taken here,
  // not delivered when the signals are let through again: the studio has
  // stopped as asked.
  ~HeldStopSignals() {
    const timespec now{};
    while (sigtimedwait(&signals_, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

  int Wait() const {
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    return signal;
  }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
};

} // namespace

int StudioCommand(const StudioRequest& request, std::ostream& out, std::ostream& err) {
  const HeldStopSignals stops; // before any thread starts
  try {
    if (request.address.host != "127.0.0.1")
      err << "ravelline-render: warning: --host " << minihost::ShownName(request.address.host)
          << ": the studio is open to every machine that reaches this address; anyone with the token can change and "
             "render the scene\n";
    StudioScene scene(request.scene, request.module_path, request.sets, request.data);
    const std::string token = NewStudioToken();
    StudioServer server(scene, request.description, request.address, token);
    server.Start();
    out << "studio: " << StudioUrl(request.address.host, server.port(), token) << "\n";
    const int signal = stops.Wait();
    server.Stop();
    out << "studio: stopped by " << SignalName(signal) << "\n";
    return kExitOk;
  } catch (...) {
    return ReportFailure(err);
  }
}

} // namespace ravelline_render
