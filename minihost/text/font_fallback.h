// The fonts that stand in for a character a layer's font lacks, found as a
// host's text engine finds them: fontconfig sorts the installed fonts by how
// near they come to the layer's font name (family, style, then the generic
// families it configures), and the first font in that order that has the
// character draws it. Only fonts with outlines are taken: the host hands out
// glyph outlines, which a bitmap font (a colour emoji font of PNG strikes)
// has none of.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "minihost/text/font.h"

namespace minihost {

class FontFallback {
 public:
  FontFallback();
  ~FontFallback();
  FontFallback(const FontFallback&) = delete;
  FontFallback& operator=(const FontFallback&) = delete;

  // The installed outline font nearest to the fontconfig name `pattern` (""
  // for the default, as for a font given by its file) that has `c`; none
  // when no installed font has it. Answers are kept.
  std::optional<FontLocation> FontFor(const std::string& pattern, char32_t c);

 private:
  struct Candidates;
  const Candidates& CandidatesFor(const std::string& pattern); // call with the mutex held

  std::mutex mutex_;
  struct Config;
  std::unique_ptr<Config> config_; // loaded on first use
  std::map<std::string, std::unique_ptr<Candidates>> candidates_;
  std::map<std::pair<std::string, char32_t>, std::optional<FontLocation>> answers_;
};

} // namespace minihost
