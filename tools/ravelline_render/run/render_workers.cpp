#include "tools/ravelline_render/run/render_workers.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "tools/ravelline_render/base/child_process.h"
#include "tools/ravelline_render/base/interrupt.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/base/unique_fd.h"
#include "tools/ravelline_render/run/worker_channel.h"

namespace ravelline_render {
namespace {

// In a worker: each finished frame goes to the parent.
class ChannelSink : public FrameSink {
 public:
  ChannelSink(int fd, bool send_pixels, const FrameShare& share)
      : fd_(fd), send_pixels_(send_pixels), step_(share.step), next_frame_(share.first) {}

  void FrameRendered(int frame, const PF_EffectWorld& world) override {
    if (send_pixels_) {
      SendFramePixels(fd_, frame, world, scratch_);
    } else {
      SendFrameDone(fd_, frame);
    }
    next_frame_ = frame + step_;
  }
  // The frame the worker is at: the one it renders next.
  int next_frame() const { return next_frame_; }

 private:
  int fd_;
  bool send_pixels_;
  int step_;
  int next_frame_;
  std::vector<std::uint8_t> scratch_;
};

// The whole life of a worker process; returns its exit code.
int RunWorker(int worker, const FrameShare& share, bool send_pixels, int fd, const WorkerBody& body) {
  ChannelSink sink(fd, send_pixels, share);
  try {
    body(worker, share, sink);
    return kExitOk;
  } catch (...) {
    const FailureReport failure = ReportCurrentException();
    SendFailure(fd, sink.next_frame(), failure);
    return failure.exit_code;
  }
}

// The parent's view of one worker.
struct Worker {
  ChildProcess process;
  UniqueFd channel;
  FrameShare share;
  int next_frame = 0;   // the next frame it reports
  bool ended = false;   // it reported a failure, or its channel closed
  bool holding = false; // `held` keeps a frame's pixels until the video takes them
  WorkerRecord held;
};

struct Failure {
  int frame = 0; // the frame it stopped at
  FailureReport report;
};

void KeepEarliest(std::optional<Failure>& kept, Failure failure) {
  if (!kept || failure.frame < kept->frame) kept = std::move(failure);
}

int ToolExitCode(int reported) { return reported == kExitBadInput ? kExitBadInput : kExitFailed; }

// Forks the workers, each with its own channel.
std::vector<Worker> StartWorkers(const FrameRange& range, int count, bool send_pixels, const WorkerBody& body) {
  std::vector<Worker> workers(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    Worker& worker = workers[size_t(k)];
    worker.share = ShareOfWorker(range, k, count);
    worker.next_frame = worker.share.first;
    Pipe pipe = MakePipe();
    const int channel = pipe.write.get();
    worker.process = ForkChild([&] {
      // The parent's ends of the channels are not the worker's: a channel
      // closes when its own worker ends.
      pipe.read.Reset();
      for (int j = 0; j < k; ++j) workers[size_t(j)].channel.Reset();
      return RunWorker(k, worker.share, send_pixels, channel, body);
    });
    worker.channel = std::move(pipe.read);
  }
  return workers;
}

// Kills every worker still running and tells which frames they may have left
// unfinished: every frame of a worker's share from the one the parent waits
// for, since a worker runs ahead of what the parent has read from it.
void StopWorkers(std::vector<Worker>& workers, const WorkerEvents& events) {
  for (Worker& worker : workers) {
    worker.process.Kill();
    if (!events.abandoned) continue;
    for (int frame = worker.next_frame; frame <= worker.share.last; frame += worker.share.step) events.abandoned(frame);
  }
}

Failure StoppedWorker(Worker& worker) {
  const int status = worker.process.Kill();
  return Failure{worker.next_frame,
                 FailureReport{kExitFailed, "a render worker stopped (" + WaitStatusText(status) + ") before frame " +
                                                std::to_string(worker.next_frame) + " was done"}};
}

// Takes one record from a worker whose channel has something to read.
void TakeRecord(Worker& worker, WorkerRecord& record, bool want_pixels, const WorkerEvents& events,
                std::optional<Failure>& failure) {
  const ReadOutcome outcome = ReadRecord(worker.channel.get(), record);
  const bool in_order =
      outcome == ReadOutcome::kRecord && (record.kind == RecordKind::kFailure || record.frame == worker.next_frame);
  if (outcome == ReadOutcome::kEnd && worker.next_frame > worker.share.last) {
    worker.ended = true; // done: every frame reported
    return;
  }
  if (!in_order) {
    worker.ended = true;
    KeepEarliest(failure, StoppedWorker(worker));
    return;
  }
  if (record.kind == RecordKind::kFailure) {
    worker.ended = true;
    KeepEarliest(failure, Failure{record.frame, FailureReport{ToolExitCode(record.exit_code), record.Message()}});
    return;
  }
  worker.next_frame += worker.share.step;
  events.rendered(record.frame);
  if (want_pixels && record.kind == RecordKind::kFramePixels) {
    std::swap(worker.held, record);
    worker.holding = true;
  }
}

// Whether a worker may still fail at a frame before `frame`.
bool MayFailBefore(const std::vector<Worker>& workers, int frame) {
  for (const Worker& worker : workers) {
    if (!worker.ended && worker.next_frame < frame && worker.next_frame <= worker.share.last) return true;
  }
  return false;
}

// After a stop signal: every worker still running is told (SIGTERM, whatever
// signal reached this process), starts no frame, finishes the frames it has
// under way and reports them, and ends. Their reports are counted until every
// channel closes, so each frame file a worker finished is one the run reports
// as kept; a second signal stops the wait, for the workers to be killed.
void LetWorkersStop(std::vector<Worker>& workers, const WorkerEvents& events) {
  for (Worker& worker : workers) {
    if (!worker.ended && worker.process.running()) kill(worker.process.pid(), SIGTERM);
    worker.holding = false; // no video now
  }
  WorkerRecord record;
  std::vector<pollfd> polled;
  std::vector<Worker*> polled_workers;
  while (InterruptCount() < 2) {
    polled.clear();
    polled_workers.clear();
    for (Worker& worker : workers) {
      if (worker.ended) continue;
      polled.push_back(pollfd{worker.channel.get(), POLLIN, 0});
      polled_workers.push_back(&worker);
    }
    if (polled.empty()) return;
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].revents == 0) continue;
      Worker& worker = *polled_workers[i];
      if (ReadRecord(worker.channel.get(), record) != ReadOutcome::kRecord || record.kind == RecordKind::kFailure ||
          record.frame != worker.next_frame) {
        worker.ended = true;
        continue;
      }
      worker.next_frame += worker.share.step;
      events.rendered(record.frame);
    }
  }
}

void CollectFrames(const FrameRange& range, std::vector<Worker>& workers, const WorkerEvents& events,
                   std::optional<Failure>& failure) {
  const bool want_pixels = bool(events.deliver);
  const int count = int(workers.size());
  int next_delivery = range.first;
  WorkerRecord record;
  std::vector<pollfd> polled;
  std::vector<Worker*> polled_workers;
  while (true) {
    while (want_pixels && !failure && next_delivery <= range.last) {
      Worker& owner = workers[size_t(WorkerOfFrame(range, next_delivery, count))];
      if (!owner.holding) break;
      events.deliver(next_delivery, owner.held.PixelsView());
      owner.holding = false;
      ++next_delivery;
    }
    if (failure) {
      for (Worker& worker : workers) worker.holding = false; // no video now: let them report on
      if (!MayFailBefore(workers, failure->frame)) return;
    }
    polled.clear();
    polled_workers.clear();
    for (Worker& worker : workers) {
      if (worker.ended || worker.holding) continue;
      polled.push_back(pollfd{worker.channel.get(), POLLIN, 0});
      polled_workers.push_back(&worker);
    }
    if (polled.empty()) return;
    if (InterruptSignal() != 0) {
      LetWorkersStop(workers, events);
      ThrowIfInterrupted();
    }
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw RenderError(std::string("cannot wait for the render workers: ") + std::strerror(errno));
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      if (polled[i].revents != 0) TakeRecord(*polled_workers[i], record, want_pixels, events, failure);
    }
  }
}

} // namespace

void RunRenderWorkers(const FrameRange& range, int workers_wanted, const WorkerBody& body, const WorkerEvents& events) {
  std::vector<Worker> workers = StartWorkers(range, workers_wanted, bool(events.deliver), body);
  std::optional<Failure> failure;
  try {
    CollectFrames(range, workers, events, failure);
    for (Worker& worker : workers) {
      if (failure) break;
      const int status = worker.process.WaitUnlessInterrupted();
      if (!ExitedWithZero(status))
        failure = Failure{worker.share.last, {kExitFailed, "a render worker failed (" + WaitStatusText(status) + ")"}};
    }
  } catch (...) {
    StopWorkers(workers, events);
    throw;
  }
  if (!failure) return;
  StopWorkers(workers, events);
  throw ReportedFailure(failure->report.exit_code, failure->report.message);
}

} // namespace ravelline_render
