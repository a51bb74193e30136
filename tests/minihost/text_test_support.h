// A text layer for tests of the stand-in host's layout.
#pragma once

#include <string>

#include "minihost/project.h"

namespace minihost {

// Point text in DejaVu Sans.
inline Layer TextLayer(const std::string& text, Justification justification = Justification::kLeft, double size = 100) {
  Layer layer;
  layer.type = LayerType::kText;
  layer.text = text;
  layer.font = "DejaVu Sans";
  layer.font_size = size;
  layer.justification = justification;
  return layer;
}

} // namespace minihost
