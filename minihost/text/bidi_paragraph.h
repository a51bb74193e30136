// One paragraph under the Unicode bidirectional algorithm (UAX #9), as ICU's
// ubidi resolves it: explicit embeddings, overrides and isolates, weak and
// neutral types, paired brackets. The paragraph's direction is its first
// strong character's (left to right when it has none) unless the layer sets
// it. Each line of the paragraph is then ordered for display on its own:
// trailing whitespace takes the paragraph's direction, and runs of one level
// are reversed as the algorithm's rule L2 says. Mirrored brackets are drawn by
// shaping a right-to-left run as right to left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "minihost/project.h"
#include "minihost/text/icu_text.h"
#include "minihost/text/utf8_chars.h"

namespace minihost {

// Characters [begin, end) of one embedding level.
struct LevelRun {
  size_t begin = 0, end = 0;
  bool right_to_left = false;
  friend bool operator==(const LevelRun&, const LevelRun&) = default;
};

class BidiParagraph {
 public:
  // `chars` is one paragraph: it holds no paragraph separator. Throws IcuError.
  BidiParagraph(const std::vector<Utf8Char>& chars, TextDirection direction);
  BidiParagraph(const BidiParagraph&) = delete; // the ICU object points into this one
  BidiParagraph& operator=(const BidiParagraph&) = delete;

  bool right_to_left() const;
  // The resolved embedding level of each character (odd: right to left).
  const std::vector<uint8_t>& levels() const { return levels_; }
  // The characters [begin, end) of a line as runs of one level, in visual
  // order (left to right on the line). Throws IcuError.
  std::vector<LevelRun> VisualRuns(size_t begin, size_t end) const;

 private:
  IcuText text_;
  UBiDiPtr paragraph_;
  std::vector<uint8_t> levels_;
};

} // namespace minihost
