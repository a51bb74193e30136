// What the host knows about a layer's text, laid out once and kept: the layout,
// its glyph outlines and their box. Kept per host; layers with the same text,
// font, size, justification, line spacing and box share one entry.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "minihost/project.h"
#include "minihost/text/font.h"
#include "minihost/text/glyph_outlines.h"
#include "minihost/text/text_layout.h"

namespace minihost {

class Host;

struct LayerText {
  TextLayout layout;
  std::vector<Outline> outlines; // layer pixels, full resolution
  Box bounds;                    // over the outlines; empty without glyph contours
};

LayerText BuildLayerText(const Layer& layer, FontCache& fonts); // throws FontError

class TextCache {
 public:
  TextCache() = default;
  explicit TextCache(Host&) {}

  // A solid layer gives an entry without text. Throws FontError.
  std::shared_ptr<const LayerText> Text(const Layer& layer);
  // Drops every laid-out text and keeps the fonts open: for a host that
  // starts over on another project.
  void ForgetTexts();

 private:
  using Key = std::tuple<std::string, std::string, double, int, double, std::optional<std::array<double, 2>>>;
  static constexpr size_t kMaxEntries = 64;
  FontCache fonts_;
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<const LayerText>> entries_;
};

// The text cache of a host (its per-host state).
TextCache& HostTextCache(Host& host);

} // namespace minihost
