/*
 * Lays out a text layer once per key and hands the immutable result out as a shared pointer, so a
 * caller keeps its entry even after the map drops it.
 */
#include "minihost/text/text_cache.h"

#include "minihost/host.h"

namespace minihost {

LayerText BuildLayerText(const Layer& layer, FontCache& fonts) {
  LayerText text;
  text.layout = LayoutText(layer, fonts);
  text.outlines = GlyphOutlines(text.layout);
  text.bounds = OutlinesBox(text.outlines);
  return text;
}

std::shared_ptr<const LayerText> TextCache::Text(const Layer& layer) {
  if (layer.type != LayerType::kText) {
    static const auto no_text = std::make_shared<const LayerText>();
    return no_text;
  }
  Key key{layer.text, layer.font, layer.font_size, int(layer.justification), layer.line_spacing, layer.box};
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  }
  // Laid out without the lock: fonts are shared, and a race only lays out twice.
  auto text = std::make_shared<const LayerText>(BuildLayerText(layer, fonts_));
  std::lock_guard lock(mutex_);
  // When full, the whole map is cleared rather than one entry evicted.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  // If another thread inserted this key meanwhile, emplace keeps that entry and returns it.
  return entries_.emplace(std::move(key), std::move(text)).first->second;
}

void TextCache::ForgetTexts() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

TextCache& HostTextCache(Host& host) { return host.State<TextCache>(); }

} // namespace minihost
