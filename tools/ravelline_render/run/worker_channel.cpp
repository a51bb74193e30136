/*
 * Carries records from a render worker to its parent as a fixed Header written as raw bytes,
 * followed by `header.bytes` bytes of payload. The worker calls SendFrameDone, SendFramePixels or
 * SendFailure, each of which goes through Send. The parent calls ReadRecord once per record and
 * checks the header with Plausible before it sizes the payload buffer, so a garbled header is
 * reported as kBroken instead of driving a large allocation. Both ends share this struct layout
 * and the host's byte order.
 */
#include "tools/ravelline_render/run/worker_channel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "minihost/pixels/world_buffer.h"
#include "tools/ravelline_render/base/unique_fd.h"

namespace ravelline_render {
namespace {

// Six 4-byte fields and then an 8-byte count make 32 bytes, with `bytes` already 8-aligned, so the
// struct has no padding to send.
struct Header {
  std::uint32_t kind = 0;
  std::int32_t frame = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t exit_code = 0;
  std::uint32_t reserved = 0;
  std::uint64_t bytes = 0;
};

// The header and then the payload go out whole; if either write fails, errno from that write names
// the reason in the RenderError.
void Send(int fd, const Header& header, const void* payload) {
  if (WriteAll(fd, &header, sizeof(header)) && WriteAll(fd, payload, size_t(header.bytes))) return;
  throw RenderError(std::string("a render worker cannot report to the tool: ") + std::strerror(errno));
}

// An unknown kind falls out of the switch and is rejected. For pixels, 1920x1080 must declare
// 1920*1080*sizeof(PF_Pixel8) bytes, and the product is taken in 64 bits so it cannot wrap.
bool Plausible(const Header& h) {
  switch (RecordKind(h.kind)) {
  case RecordKind::kFrameDone:
    return h.bytes == 0;
  case RecordKind::kFramePixels:
    return h.width > 0 && h.height > 0 && h.width <= minihost::kMaxWorldSide && h.height <= minihost::kMaxWorldSide &&
           h.bytes == std::uint64_t(h.width) * std::uint64_t(h.height) * sizeof(PF_Pixel8);
  case RecordKind::kFailure:
    return h.bytes <= kMaxMessageBytes;
  }
  return false;
}

} // namespace

// The world points into `payload` without copying, so resizing or destroying the record leaves it
// dangling; rowbytes is width*sizeof(PF_Pixel8) because SendFramePixels packs the rows.
PF_EffectWorld WorkerRecord::PixelsView() {
  PF_EffectWorld world{};
  world.width = width;
  world.height = height;
  world.rowbytes = A_long(width) * A_long(sizeof(PF_Pixel8));
  world.data = reinterpret_cast<PF_PixelPtr>(payload.data());
  world.extent_hint = PF_Rect{0, 0, width, height};
  return world;
}

void SendFrameDone(int fd, int frame) {
  Header header;
  header.kind = std::uint32_t(RecordKind::kFrameDone);
  header.frame = frame;
  Send(fd, header, nullptr);
}

// Rows are copied one at a time through PixelRow8, so whatever the source world's row stride, the
// payload rows are packed; `scratch` is reused across frames by the caller.
void SendFramePixels(int fd, int frame, const PF_EffectWorld& world, std::vector<std::uint8_t>& scratch) {
  const size_t row_bytes = size_t(world.width) * sizeof(PF_Pixel8);
  scratch.resize(row_bytes * size_t(world.height));
  for (A_long y = 0; y < world.height; ++y)
    std::memcpy(scratch.data() + size_t(y) * row_bytes, minihost::PixelRow8(world, y), row_bytes);
  Header header;
  header.kind = std::uint32_t(RecordKind::kFramePixels);
  header.frame = frame;
  header.width = world.width;
  header.height = world.height;
  header.bytes = scratch.size();
  Send(fd, header, scratch.data());
}

void SendFailure(int fd, int frame, const FailureReport& failure) {
  // The message is cut to kMaxMessageBytes so the parent's Plausible check accepts it.
  const std::string message = failure.message.substr(0, size_t(kMaxMessageBytes));
  Header header;
  header.kind = std::uint32_t(RecordKind::kFailure);
  header.frame = frame;
  header.exit_code = failure.exit_code;
  header.bytes = message.size();
  // A failed send is dropped here so the worker can still exit with its code.
  try {
    Send(fd, header, message.data());
  } catch (const RenderError&) {
  }
}

ReadOutcome ReadRecord(int fd, WorkerRecord& record) {
  Header header;
  char* at = reinterpret_cast<char*>(&header);
  // The first byte tells a closed channel from a record.
  while (true) {
    // Reading only one byte first lets zero bytes mean a clean end between records, while a short
    // read later in the record counts as kBroken; EINTR is retried.
    const ssize_t got = read(fd, at, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return ReadOutcome::kEnd;
    if (got < 0) return ReadOutcome::kBroken;
    break;
  }
  // The payload is sized only after the header passes Plausible.
  if (!ReadAll(fd, at + 1, sizeof(header) - 1) || !Plausible(header)) return ReadOutcome::kBroken;
  record.kind = RecordKind(header.kind);
  record.frame = header.frame;
  record.width = header.width;
  record.height = header.height;
  record.exit_code = header.exit_code;
  record.payload.resize(size_t(header.bytes));
  if (!ReadAll(fd, record.payload.data(), record.payload.size())) return ReadOutcome::kBroken;
  return ReadOutcome::kRecord;
}

} // namespace ravelline_render
