// The fonts that stand in for a character a layer's font lacks, found as a
// host's text engine finds them: fontconfig sorts the installed fonts by how
// near they come to the layer's font name (family, style, then the generic
// families it configures), and the first font in that order that has the
// character draws it. Only fonts with outlines are taken: the host hands out
// glyph outlines, which a bitmap font (a colour emoji font of PNG strikes)
// has none of.
//
// The order and each font's characters are read once per font name, into
// plain data: no fontconfig object outlives the lookup.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "minihost/text/font.h"

namespace minihost {

// The characters a font has, in pages of 256.
class CharCoverage {
 public:
  using PageBits = std::array<std::uint32_t, 8>;
  void AddPage(char32_t base, const PageBits& bits); // pages in ascending order
  bool Has(char32_t c) const;

 private:
  std::vector<char32_t> bases_;
  std::vector<PageBits> pages_;
};

class FontFallback {
 public:
  // The installed outline font nearest to the fontconfig name `pattern` (""
  // for the default, as for a font given by its file) that has `c`; none
  // when no installed font has it. Answers are kept.
  std::optional<FontLocation> FontFor(const std::string& pattern, char32_t c);

 private:
  struct Candidate {
    FontLocation location;
    CharCoverage coverage;
  };
  using Candidates = std::vector<Candidate>;
  const Candidates& CandidatesFor(const std::string& pattern); // call with the mutex held

  std::mutex mutex_;
  std::map<std::string, Candidates> candidates_;
  std::map<std::pair<std::string, char32_t>, std::optional<FontLocation>> answers_;
};

} // namespace minihost
