// Sums of bilinear samples along a destination row, for the host's
// transforms and motion blur: each column adds what SampleBilinear gives at
// its centre mapped into the source, and the parts of a row that can only
// read transparent source pixels are passed over, so the sums are the same
// as sampling every column would give, bit for bit.
#pragma once

#include <vector>

#include "minihost/pixels/compositing.h"
#include "minihost/pixels/coverage.h"
#include "pf_world.h"

namespace minihost {

// Where a source has coverage (alpha above zero): the columns [first, last)
// of each row from its first covered pixel to its last, and the box around
// them. Nothing outside adds anything to a sample, so rows and columns whose
// samples all fall outside are passed over; the sums are the same.
struct SourceCoverage {
  std::vector<ColumnSpan> rows;
  PF_Rect box{0, 0, 0, 0};
};

// Where `src` has coverage.
SourceCoverage CoverageOf(const PF_EffectWorld& src);

// Adds, for each column x of [left, right) of row y, SampleBilinear of `src`
// at the centre (x + 0.5, y + 0.5) mapped by the affine `dst_to_src` (no
// perspective) into sums[x - left]. `coverage` is CoverageOf(src). Returns
// the columns it walked: the sums of all others are left as they were.
ColumnSpan AccumulateAffineRow(const PF_EffectWorld& src, const SourceCoverage& coverage, AlphaMode alpha,
                               const PF_FloatMatrix& dst_to_src, A_long y, A_long left, A_long right,
                               PremulPixel* sums);

} // namespace minihost
