// What the host keeps per instance for its pixel services: the thread pool,
// the worlds it has handed out, and the worlds it lends to modules.
#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include "aegp_types.h"
#include "minihost/handles.h"
#include "minihost/pixels/thread_pool.h"
#include "minihost/pixels/world_buffer.h"

namespace minihost {

class Host;

struct PixelState {
  explicit PixelState(Host& host);

  ThreadPool pool;
  HandleTable<WorldBuffer> worlds;    // AEGP worlds, counted as "world"
  HandleTable<WorldBuffer> pf_worlds; // PF_NewWorld worlds, counted as "pf_world"
  // Destination pixels that transform_world has visited, over the host's life.
  std::atomic<long long> transform_pixels_visited{0};

  mutable std::mutex lent_mutex;
  std::set<const WorldBuffer*> lent;
};

// The host's thread pool, started on first use.
ThreadPool& HostThreadPool(Host& host);

// A world owned by the host itself (a rendered layer frame, say) that the
// module may read and write through the AEGP World Suite but not dispose.
// The loan must end before the buffer is destroyed.
AEGP_WorldH LendWorld(Host& host, const WorldBuffer& buffer);
void EndWorldLoan(Host& host, AEGP_WorldH world);

// The buffer behind an AEGP world handle, owned or lent; null when unknown.
WorldBuffer* FindAegpWorld(Host& host, AEGP_WorldH world);

} // namespace minihost
