#include "text/box_index.h"

#include <stdexcept>

namespace ravelline {
namespace {

// A box over more cells than this is checked by every query instead.
constexpr size_t kMaxCellsPerBox = 64;
// Boxes sampled for the cell size.
constexpr size_t kSizeSamples = 1024;

double Median(std::vector<double>& values) {
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

bool HasNaN(const Bounds& box) {
  return std::isnan(box.min_x) || std::isnan(box.min_y) || std::isnan(box.max_x) || std::isnan(box.max_y);
}

struct CellRange {
  size_t first_column, last_column, first_row, last_row;
};

CellRange CellsOver(const GridLayout& layout, const Bounds& box) {
  return {layout.Column(box.min_x), layout.Column(box.max_x), layout.Row(box.min_y), layout.Row(box.max_y)};
}

} // namespace

GridLayout LayGridOver(const std::vector<Bounds>& boxes) {
  return LayGridOver(boxes, std::vector<char>(boxes.size(), 1));
}

GridLayout LayGridOver(const std::vector<Bounds>& boxes, const std::vector<char>& candidate) {
  GridLayout layout;
  Bounds extent;
  size_t count = 0;
  std::vector<double> sides; // of an even sample of at most about kSizeSamples boxes
  const size_t stride = boxes.size() / kSizeSamples + 1;
  for (size_t id = 0; id < boxes.size(); ++id) {
    const Bounds& box = boxes[id];
    if (!candidate[id] || !IsRegularBox(box)) continue;
    extent = count == 0 ? box : UnionOf(extent, box);
    ++count;
    if (id % stride == 0 || sides.empty()) sides.push_back(std::max(box.max_x - box.min_x, box.max_y - box.min_y));
  }
  if (count == 0) return layout;
  layout.origin_x = extent.min_x;
  layout.origin_y = extent.min_y;
  const double width = extent.max_x - extent.min_x;
  const double height = extent.max_y - extent.min_y;
  if (!std::isfinite(width) || !std::isfinite(height)) return layout; // one cell

  double cell = Median(sides);
  if (!(cell > 0) || !std::isfinite(cell)) cell = std::max(width, height) / std::sqrt(static_cast<double>(count));
  if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
  const double max_cells = 4.0 * static_cast<double>(count) + 64.0;
  double columns = 0;
  double rows = 0;
  for (;;) {                                 // ends: the extent is finite, so the cell outgrows it
    if (!std::isfinite(cell)) return layout; // an extent near the largest double: one cell
    columns = std::floor(width / cell) + 1;
    rows = std::floor(height / cell) + 1;
    if (columns * rows <= max_cells) break; // false for inf as well
    cell *= 2;
  }
  layout.cell = cell;
  layout.per_cell = 1 / cell;
  layout.columns = static_cast<size_t>(columns);
  layout.rows = static_cast<size_t>(rows);
  return layout;
}

BoxIndex::BoxIndex(const std::vector<Bounds>& boxes, const std::vector<char>& candidate)
    : boxes_(boxes), candidate_(candidate) {
  if (boxes.size() >= UINT32_MAX) throw std::length_error("BoxIndex: too many boxes");
  layout_ = LayGridOver(boxes, candidate);

  // Boxes listed in cells: a candidate without NaN, regular, over few cells.
  // The others that may contain something go on the wide list.
  const auto listed_in_cells = [&](size_t id, CellRange& r) {
    const Bounds& box = boxes[id];
    if (!candidate[id] || HasNaN(box)) return false; // a box with a NaN contains nothing
    if (!IsRegularBox(box)) {
      wide_.push_back(static_cast<uint32_t>(id));
      return false;
    }
    r = CellsOver(layout_, box);
    if ((r.last_column - r.first_column + 1) * (r.last_row - r.first_row + 1) > kMaxCellsPerBox) {
      wide_.push_back(static_cast<uint32_t>(id));
      return false;
    }
    return true;
  };

  // Counting sort into cells: count, turn counts into each cell's end, then
  // fill every cell from its end with ids in decreasing order, which leaves
  // each cell's ends at its start and its ids increasing.
  cell_starts_.assign(layout_.columns * layout_.rows + 1, 0);
  for (size_t id = 0; id < boxes.size(); ++id) {
    CellRange r{};
    if (!listed_in_cells(id, r)) continue;
    for (size_t row = r.first_row; row <= r.last_row; ++row) {
      for (size_t column = r.first_column; column <= r.last_column; ++column) {
        ++cell_starts_[row * layout_.columns + column + 1];
      }
    }
  }
  for (size_t cell = 1; cell < cell_starts_.size(); ++cell) cell_starts_[cell] += cell_starts_[cell - 1];
  entries_.resize(cell_starts_.back());
  for (size_t id = boxes.size(); id-- > 0;) {
    const Bounds& box = boxes[id];
    if (!candidate[id] || !IsRegularBox(box)) continue;
    const CellRange r = CellsOver(layout_, box);
    if ((r.last_column - r.first_column + 1) * (r.last_row - r.first_row + 1) > kMaxCellsPerBox) continue;
    for (size_t row = r.first_row; row <= r.last_row; ++row) {
      for (size_t column = r.first_column; column <= r.last_column; ++column) {
        entries_[--cell_starts_[row * layout_.columns + column + 1]] = static_cast<uint32_t>(id);
      }
    }
  }
  for (size_t cell = 0; cell + 1 < cell_starts_.size(); ++cell) cell_starts_[cell] = cell_starts_[cell + 1];
  cell_starts_.back() = entries_.size();
}

} // namespace ravelline
