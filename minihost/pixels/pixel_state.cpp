/*
 * Builds the per-host pixel state and resolves AEGP world handles to buffers. A handle is either
 * one the host's "world" table hands out or a buffer the host lends, which is tracked by address
 * in a mutex-guarded set.
 */
#include "minihost/pixels/pixel_state.h"

#include "minihost/host.h"

namespace minihost {

// A pixel_threads of zero or less falls back to DefaultSize; each worker runs inside a HostScope
// for its whole life.
PixelState::PixelState(Host& host)
    : pool(host.pixel_threads > 0 ? host.pixel_threads : ThreadPool::DefaultSize(),
           [&host](const std::function<void()>& work) {
             HostScope scope(host); // callbacks on pool threads may call the host
             work();
           }),
      worlds(host.accounting(), "world"),
      pf_worlds(host.accounting(), "pf_world") {}

ThreadPool& HostThreadPool(Host& host) { return host.State<PixelState>().pool; }

AEGP_WorldH LendWorld(Host& host, const WorldBuffer& buffer) {
  PixelState& state = host.State<PixelState>();
  std::lock_guard lock(state.lent_mutex);
  state.lent.insert(&buffer);
  // The handle is the buffer's own address, so EndWorldLoan and FindAegpWorld convert it back the
  // same way.
  return reinterpret_cast<AEGP_WorldH>(const_cast<WorldBuffer*>(&buffer));
}

void EndWorldLoan(Host& host, AEGP_WorldH world) {
  PixelState& state = host.State<PixelState>();
  std::lock_guard lock(state.lent_mutex);
  state.lent.erase(reinterpret_cast<const WorldBuffer*>(world));
}

WorldBuffer* FindAegpWorld(Host& host, AEGP_WorldH world) {
  PixelState& state = host.State<PixelState>();
  // Owned worlds are checked first, without lent_mutex; pf_worlds are never searched here.
  if (WorldBuffer* owned = state.worlds.Find(world)) return owned;
  std::lock_guard lock(state.lent_mutex);
  auto it = state.lent.find(reinterpret_cast<const WorldBuffer*>(world));
  return it == state.lent.end() ? nullptr : const_cast<WorldBuffer*>(*it);
}

} // namespace minihost
