// What a render worker tells the process that started it, through a pipe:
// a frame it finished (with its pixels when the parent feeds a video), or the
// failure that stopped it. Each record is a fixed header and its payload;
// the worker writes a record whole, so once the parent sees a header the rest
// follows unless the worker dies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf_world.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

enum class RecordKind : std::uint32_t { kFrameDone = 1, kFramePixels = 2, kFailure = 3 };

// Bounds the parent checks, whatever a worker sends.
constexpr std::uint64_t kMaxMessageBytes = 64 * 1024;

struct WorkerRecord {
  RecordKind kind = RecordKind::kFrameDone;
  int frame = 0; // the frame finished, or the frame the worker failed at
  int width = 0; // pixels: the frame's size
  int height = 0;
  int exit_code = 0;                 // failure: the exit code the tool ends with
  std::vector<std::uint8_t> payload; // pixels: straight ARGB rows, packed; failure: the message

  // The pixels as a world record (rows packed); valid while the record lives.
  PF_EffectWorld PixelsView();
  std::string Message() const { return std::string(payload.begin(), payload.end()); }
};

// Worker side. Each throws RenderError when the parent has gone.
void SendFrameDone(int fd, int frame);
void SendFramePixels(int fd, int frame, const PF_EffectWorld& world, std::vector<std::uint8_t>& scratch);
// Best effort: a worker that cannot report its failure still exits with its code.
void SendFailure(int fd, int frame, const FailureReport& failure);

// Parent side: reads one record, blocking. kEnd when the worker closed the
// channel between records; kBroken when it stopped inside one or sent what a
// worker never sends.
enum class ReadOutcome { kRecord, kEnd, kBroken };
ReadOutcome ReadRecord(int fd, WorkerRecord& record);

} // namespace ravelline_render
