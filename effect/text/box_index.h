// A uniform grid over a fixed set of boxes that answers "which boxes contain
// this box" without looking at every box.
//
// A box that contains another contains the other's top-left corner, so a query
// looks only at the grid cell of that corner. Each box is listed in every cell
// it overlaps, in id order; a box that would cover too many cells, or has an
// infinite or inverted extent, sits on a short list that every query checks.
// A query box that is not finite and upright (NaN, infinite, min above max) is
// answered by walking every box: rare, and exact. Extents too large for a
// finite grid get a single cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/text_records.h"

namespace ravelline {

// True for a box with four finite values and each minimum at most its maximum.
inline bool IsRegularBox(const Bounds& box) {
  return std::isfinite(box.min_x) && std::isfinite(box.min_y) && std::isfinite(box.max_x) && std::isfinite(box.max_y) &&
         box.min_x <= box.max_x && box.min_y <= box.max_y;
}

// Cell geometry of a grid.
struct GridLayout {
  double origin_x = 0;
  double origin_y = 0;
  double cell = 1;     // side of a square cell, positive and finite
  double per_cell = 1; // 1 / cell
  size_t columns = 1;
  size_t rows = 1;

  // Column or row of a coordinate, clamped to the grid. Monotone in its
  // argument (rounded subtraction and multiplication are), so a box's cell
  // range always holds the cells of the points inside it.
  size_t Column(double x) const { return Clamp(std::floor((x - origin_x) * per_cell), columns); }
  size_t Row(double y) const { return Clamp(std::floor((y - origin_y) * per_cell), rows); }

 private:
  static size_t Clamp(double t, size_t count) {
    if (!(t > 0)) return 0; // NaN too
    if (t >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<size_t>(t);
  }
};

// Lays cells over the regular boxes of `boxes` (those whose `candidate` entry
// is not 0): the cell side is the median box size (over an even sample of the
// boxes), grown until the grid has at most four cells per box (plus 64).
GridLayout LayGridOver(const std::vector<Bounds>& boxes, const std::vector<char>& candidate);
GridLayout LayGridOver(const std::vector<Bounds>& boxes); // every box a candidate

class BoxIndex {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Indexes `boxes` under their positions as ids; a box whose `candidate`
  // entry is 0 is never found. Both vectors must outlive the index.
  BoxIndex(const std::vector<Bounds>& boxes, const std::vector<char>& candidate);

  // The least id, at `first_id` or above, of a candidate box that contains
  // `inner` (edges included) and that `accept(id)` takes; kNone if none.
  template <typename Accept>
  size_t FirstContaining(const Bounds& inner, size_t first_id, Accept accept) const {
    const auto matches = [&](size_t id) { return accept(id) && LiesIn(inner, boxes_[id]); };
    if (!IsRegularBox(inner)) {
      for (size_t id = first_id; id < boxes_.size(); ++id) {
        if (candidate_[id] && matches(id)) return id;
      }
      return kNone;
    }
    size_t best = kNone;
    const auto [cell_begin, cell_end] = CellOf(inner);
    for (auto it = std::lower_bound(cell_begin, cell_end, first_id); it != cell_end; ++it) {
      if (matches(*it)) {
        best = *it;
        break;
      }
    }
    for (auto it = std::lower_bound(wide_.begin(), wide_.end(), first_id); it != wide_.end() && *it < best; ++it) {
      if (matches(*it)) return *it;
    }
    return best;
  }

  // Calls `visit(id)` once for every candidate box that contains `inner`.
  template <typename Visit>
  void ForEachContaining(const Bounds& inner, Visit visit) const {
    if (!IsRegularBox(inner)) {
      for (size_t id = 0; id < boxes_.size(); ++id) {
        if (candidate_[id] && LiesIn(inner, boxes_[id])) visit(id);
      }
      return;
    }
    const auto [cell_begin, cell_end] = CellOf(inner);
    for (auto it = cell_begin; it != cell_end; ++it) {
      if (LiesIn(inner, boxes_[*it])) visit(size_t{*it});
    }
    for (uint32_t id : wide_) {
      if (LiesIn(inner, boxes_[id])) visit(size_t{id});
    }
  }

 private:
  using Entry = std::vector<uint32_t>::const_iterator;
  // The ids listed in the cell of `inner`'s top-left corner.
  std::pair<Entry, Entry> CellOf(const Bounds& inner) const {
    const size_t cell = layout_.Row(inner.min_y) * layout_.columns + layout_.Column(inner.min_x);
    return {entries_.begin() + static_cast<std::ptrdiff_t>(cell_starts_[cell]),
            entries_.begin() + static_cast<std::ptrdiff_t>(cell_starts_[cell + 1])};
  }

  const std::vector<Bounds>& boxes_;
  const std::vector<char>& candidate_;
  GridLayout layout_;
  std::vector<size_t> cell_starts_; // cell c lists entries_[cell_starts_[c] .. cell_starts_[c + 1])
  std::vector<uint32_t> entries_;   // ids, increasing within each cell
  std::vector<uint32_t> wide_;      // ids in increasing order
};

} // namespace ravelline
