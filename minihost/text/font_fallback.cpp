/*
 * Answers which installed outline font draws a given character for a given font name. FontFor
 * takes the lock and checks its kept answers. On a miss it walks the candidates CandidatesFor
 * built for the name: fontconfig's sorted faces, each with its character set copied into a
 * CharCoverage of 256-character pages. The first candidate that has the character is the answer,
 * and a "none" answer is kept as well. Candidates are built once per name and kept for the
 * object's life, while answers are cleared all at once when they reach kMaxAnswers.
 */
#include "minihost/text/font_fallback.h"

#include <algorithm>

#include "minihost/text/fontconfig_handles.h"

namespace minihost {
namespace {

// The most (pattern, character) answers kept at once: 65536 entries.
constexpr size_t kMaxAnswers = 1 << 16;

// Copies a fontconfig character set page by page, as FcCharSetFirstPage and FcCharSetNextPage hand
// the pages out. Each page is 256 characters stored as eight 32-bit words.
CharCoverage CoverageOf(const FcCharSet* chars) {
  CharCoverage coverage;
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 base = FcCharSetFirstPage(chars, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(chars, map, &next)) {
    CharCoverage::PageBits bits{};
    std::copy(map, map + FC_CHARSET_MAP_SIZE, bits.begin());
    coverage.AddPage(base, bits);
  }
  return coverage;
}

} // namespace

// Appends without sorting or merging, so pages must come in ascending base order with each base
// once. Otherwise the lower_bound search in Has misses pages.
void CharCoverage::AddPage(char32_t base, const PageBits& bits) {
  bases_.push_back(base);
  pages_.push_back(bits);
}

// Finds the page by binary search on its base, then tests one bit. Example: U+0041 has base 0 and
// bit 65, which is word 65 >> 5 = 2, bit 65 & 31 = 1.
bool CharCoverage::Has(char32_t c) const {
  const char32_t base = c & ~char32_t(0xFF);
  const auto it = std::lower_bound(bases_.begin(), bases_.end(), base);
  if (it == bases_.end() || *it != base) return false;
  const PageBits& bits = pages_[size_t(it - bases_.begin())];
  const unsigned bit = c & 0xFF;
  return ((bits[bit >> 5] >> (bit & 31)) & 1) != 0;
}

// Builds a name's candidates on first use and keeps them. The reference returned stays valid
// because std::map never moves its elements on insert. Any failure (no configuration loaded, a
// name that does not parse, no sort result) leaves an empty list, which is kept too, so FontFor
// then finds nothing for that name.
const FontFallback::Candidates& FontFallback::CandidatesFor(const std::string& pattern) {
  if (auto it = candidates_.find(pattern); it != candidates_.end()) return it->second;
  Candidates candidates;
  // A configuration of its own, freed on return, so that only plain data leaves this function.
  FcConfigPtr config(FcInitLoadConfigAndFonts());
  // An empty pattern asks for fontconfig's defaults.
  FcPatternPtr asked(pattern.empty() ? FcPatternCreate()
                                     : FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())));
  FcFontSetPtr sorted;
  if (config && asked) {
    // The same substitutions a match applies, so that aliases and generic families shape the sort
    // order.
    FcConfigSubstitute(config.get(), asked.get(), FcMatchPattern);
    FcDefaultSubstitute(asked.get());
    FcResult result = FcResultNoMatch;
    // With trim off, fonts that add no new coverage are kept, so each one can be tried.
    sorted.reset(FcFontSort(config.get(), asked.get(), FcFalse, nullptr, &result));
  }
  for (int i = 0; sorted && i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcBool outline = FcFalse;
    FcChar8* file = nullptr;
    FcCharSet* chars = nullptr;
    int index = 0;
    // Skips bitmap-only faces and entries without a file or a character set. A missing face index
    // stays 0.
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    candidates.push_back(Candidate{FontLocation{reinterpret_cast<const char*>(file), index}, CoverageOf(chars)});
  }
  return candidates_.emplace(pattern, std::move(candidates)).first->second;
}

std::optional<FontLocation> FontFallback::FontFor(const std::string& pattern, char32_t c) {
  std::lock_guard lock(mutex_);
  const auto key = std::make_pair(pattern, c);
  // A kept answer returns without touching fontconfig, and this includes a kept "none".
  if (auto it = answers_.find(key); it != answers_.end()) return it->second;
  std::optional<FontLocation> found;
  // The first font in fontconfig's order that has the character wins.
  for (const Candidate& candidate : CandidatesFor(pattern)) {
    if (!candidate.coverage.Has(c)) continue;
    found = candidate.location;
    break;
  }
  if (answers_.size() >= kMaxAnswers) answers_.clear(); // text of every script there is: start over
  answers_.emplace(key, found);
  return found;
}

} // namespace minihost
