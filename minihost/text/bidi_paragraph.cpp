/*
 * Runs ICU ubidi over one paragraph held in IcuText as UTF-16 units. The resolved per-unit levels
 * are mapped back to one level per character. For a line, a separate ubidi line object is built
 * from the paragraph to read its visual runs, and unit offsets are converted back to character
 * indices.
 */
#include "minihost/text/bidi_paragraph.h"

namespace minihost {
namespace {

UBiDiLevel ParagraphLevel(TextDirection direction) {
  switch (direction) {
  case TextDirection::kLeftToRight:
    return 0;
  case TextDirection::kRightToLeft:
    return 1;
  case TextDirection::kAuto:
  default:
    return UBIDI_DEFAULT_LTR;
  }
}

UBiDiPtr OpenBidi() {
  UBiDiPtr bidi(ubidi_open());
  if (!bidi) throw IcuError("ubidi_open", U_MEMORY_ALLOCATION_ERROR);
  return bidi;
}

} // namespace

BidiParagraph::BidiParagraph(const std::vector<Utf8Char>& chars, TextDirection direction)
    : text_(chars), paragraph_(OpenBidi()) {
  UErrorCode status = U_ZERO_ERROR;
  ubidi_setPara(paragraph_.get(), text_.units(), text_.length(), ParagraphLevel(direction), nullptr, &status);
  CheckIcu("ubidi_setPara", status);
  // Every character starts at the paragraph level, so an empty paragraph returns here with empty
  // levels and never calls ubidi_getLevels.
  levels_.resize(chars.size(), ubidi_getParaLevel(paragraph_.get()));
  if (chars.empty()) return;
  const UBiDiLevel* levels = ubidi_getLevels(paragraph_.get(), &status);
  CheckIcu("ubidi_getLevels", status);
  // ICU's levels are indexed by UTF-16 unit, so each character takes the level at its first unit.
  for (size_t i = 0; i < chars.size(); ++i) levels_[i] = levels[text_.UnitOf(i)];
}

bool BidiParagraph::right_to_left() const { return (ubidi_getParaLevel(paragraph_.get()) & 1) != 0; }

std::vector<LevelRun> BidiParagraph::VisualRuns(size_t begin, size_t end) const {
  std::vector<LevelRun> runs;
  if (begin >= end) return runs;
  const int32_t start = text_.UnitOf(begin);
  UBiDiPtr line = OpenBidi();
  UErrorCode status = U_ZERO_ERROR;
  // ubidi_setLine takes unit offsets, so the character range is converted to units, and each run's
  // logical start comes back relative to start.
  ubidi_setLine(paragraph_.get(), start, text_.UnitOf(end), line.get(), &status);
  CheckIcu("ubidi_setLine", status);
  const int32_t count = ubidi_countRuns(line.get(), &status);
  CheckIcu("ubidi_countRuns", status);
  for (int32_t i = 0; i < count; ++i) {
    int32_t logical = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(line.get(), i, &logical, &length);
    runs.push_back(
        LevelRun{text_.CharOf(start + logical), text_.CharOf(start + logical + length), direction == UBIDI_RTL});
  }
  return runs;
}

} // namespace minihost
