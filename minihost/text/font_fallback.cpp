#include "minihost/text/font_fallback.h"

#include "minihost/text/fontconfig_handles.h"

namespace minihost {
namespace {

constexpr size_t kMaxAnswers = 1 << 16;

} // namespace

struct FontFallback::Config {
  FcConfigPtr config{FcInitLoadConfigAndFonts()};
};

// The installed outline fonts in fontconfig's order of nearness to a pattern,
// each with the characters it has. The sorted set refers to the
// configuration's fonts, which live as long as the configuration does.
struct FontFallback::Candidates {
  FcFontSetPtr sorted;
  std::vector<FcPattern*> fonts; // of `sorted`, outline fonts with a file only
};

FontFallback::FontFallback() = default;
FontFallback::~FontFallback() {
  // The sets go before the configuration they come from.
  candidates_.clear();
}

const FontFallback::Candidates& FontFallback::CandidatesFor(const std::string& pattern) {
  if (auto it = candidates_.find(pattern); it != candidates_.end()) return *it->second;
  auto candidates = std::make_unique<Candidates>();
  if (!config_) config_ = std::make_unique<Config>();
  FcPatternPtr asked(pattern.empty() ? FcPatternCreate()
                                     : FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())));
  if (config_->config && asked) {
    FcConfigSubstitute(config_->config.get(), asked.get(), FcMatchPattern);
    FcDefaultSubstitute(asked.get());
    FcResult result = FcResultNoMatch;
    candidates->sorted.reset(FcFontSort(config_->config.get(), asked.get(), FcFalse, nullptr, &result));
  }
  for (int i = 0; candidates->sorted && i < candidates->sorted->nfont; ++i) {
    FcPattern* font = candidates->sorted->fonts[i];
    FcBool outline = FcFalse;
    FcChar8* file = nullptr;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    candidates->fonts.push_back(font);
  }
  return *candidates_.emplace(pattern, std::move(candidates)).first->second;
}

std::optional<FontLocation> FontFallback::FontFor(const std::string& pattern, char32_t c) {
  std::lock_guard lock(mutex_);
  const auto key = std::make_pair(pattern, c);
  if (auto it = answers_.find(key); it != answers_.end()) return it->second;
  std::optional<FontLocation> found;
  for (FcPattern* font : CandidatesFor(pattern).fonts) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c)) continue;
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(font, FC_FILE, 0, &file);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    found = FontLocation{reinterpret_cast<const char*>(file), index};
    break;
  }
  if (answers_.size() >= kMaxAnswers) answers_.clear(); // text of every script there is: start over
  answers_.emplace(key, found);
  return found;
}

} // namespace minihost
