// A font the host lays text out with: a face of a real font file, found by
// family name through fontconfig or opened from a file path. Shaping and glyph
// contours are given in font units (y up); the layout scales them to pixels.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace minihost {

// A font that cannot be found or opened. The message names the font.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a font lives: its file and the face index inside it.
struct FontLocation {
  std::string file;
  int index = 0;
};

// A name containing a path separator or ending in a font file extension is a
// path; anything else is a fontconfig pattern ("DejaVu Sans", "DejaVu Sans:bold").
bool IsFontPath(std::string_view name);
// Throws FontError when no installed font has the requested family, or the
// family has no face for a style the name asks for ("DejaVu Sans:blod",
// "DejaVu Serif:light"; the message lists the family's styles), where
// fontconfig would substitute silently; and when a path is not a font file
// with scalable outlines.
FontLocation FindFont(const std::string& name_or_path);

// The family a fontconfig name asks for: "DejaVu Sans" of "DejaVu Sans:bold";
// empty for a name that asks for none or is not a valid name.
std::string RequestedFamily(const std::string& name);
// The family names of the installed fonts, each once, sorted. Throws
// FontError when fontconfig cannot load its configuration.
std::vector<std::string> InstalledFontFamilies();

// What fontconfig sees: the configuration files it read, the font folders it
// scans, and every face in them (family and file, in fontconfig's order).
// Throws FontError when fontconfig cannot load its configuration.
struct SeenFont {
  std::string family;
  std::string file;
};
struct FontconfigView {
  std::vector<std::string> config_files;
  std::vector<std::string> font_dirs;
  std::vector<SeenFont> fonts;
};
FontconfigView ViewFontconfig();

// One point of a glyph contour, as the font stores it.
enum class PointKind { kOn, kQuadratic, kCubic };
struct GlyphPoint {
  double x = 0, y = 0;
  PointKind kind = PointKind::kOn;
};
using GlyphContour = std::vector<GlyphPoint>;

// One shaped glyph; positions and advances in font units.
struct ShapedGlyph {
  uint32_t glyph_id = 0;
  uint32_t cluster = 0; // byte offset of its first character in the shaped text
  double x_advance = 0, y_advance = 0;
  double x_offset = 0, y_offset = 0;
};

// A run of text of one direction and one script, as a part of the paragraph
// around it: the bytes [begin, end) of `context`.
struct ShapingRun {
  std::string_view context;
  size_t begin = 0, end = 0;
  bool right_to_left = false;
  uint32_t script = 0; // HarfBuzz's script tag (hb_script_t); 0: none of its own
};

class Font {
 public:
  explicit Font(const FontLocation& location); // throws FontError
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontLocation& location() const { return location_; }
  double units_per_em() const { return units_per_em_; }
  // Above and below the baseline (the descender is negative), font units.
  double ascender() const { return ascender_; }
  double descender() const { return descender_; }

  // Shapes a run with the font's own features (kerning, ligatures, joining)
  // in the run's direction and script and the host's language. The context
  // around the run counts where shaping looks past its ends (Arabic letters
  // join across them). Glyphs come in visual order, left to right; clusters
  // are byte offsets in the context.
  std::vector<ShapedGlyph> Shape(const ShapingRun& run) const;
  // True when the font maps the character to a glyph of its own.
  bool HasCharacter(char32_t c) const;
  // The glyph's advance before shaping adjusts it (no kerning).
  double NominalAdvance(uint32_t glyph_id) const;
  // The glyph's contours in the font's order, unhinted.
  std::vector<GlyphContour> Contours(uint32_t glyph_id) const;

 private:
  struct Faces;
  FontLocation location_;
  double units_per_em_ = 1000;
  double ascender_ = 800, descender_ = -200;
  std::unique_ptr<Faces> faces_;
  mutable std::mutex mutex_; // the FreeType face is not safe to share between threads
};

// Opens the font a layer names (family or path). Throws FontError.
std::shared_ptr<const Font> OpenFont(const std::string& name_or_path);

class FontFallback;

// Fonts opened once per name and kept, and the fonts that stand in for the
// characters a font lacks.
class FontCache {
 public:
  FontCache();
  ~FontCache();
  std::shared_ptr<const Font> Get(const std::string& name_or_path); // throws FontError
  // The installed font nearest to the font `name_or_path` names that has
  // `c`, found as a host's text engine finds it (minihost/text/font_fallback.h);
  // null when no installed font has it.
  std::shared_ptr<const Font> FallbackFor(const std::string& name_or_path, char32_t c);

 private:
  std::shared_ptr<const Font> OpenAt(const FontLocation& location);
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Font>> fonts_;
  std::map<std::pair<std::string, int>, std::shared_ptr<const Font>> by_location_;
  std::unique_ptr<FontFallback> fallback_;
};

} // namespace minihost
