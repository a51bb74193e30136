#include "minihost/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "minihost/shown_text.h"

namespace minihost {
namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
struct FcConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
// A configuration of our own, destroyed after the lookup: the process-wide
// default one is never freed.
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                    [](char a, char b) { return std::tolower(unsigned(a)) == std::tolower(unsigned(b)); });
}

// True when one of the families the matched font declares is `wanted`.
bool DeclaresFamily(FcPattern* match, const FcChar8* wanted) {
  FcChar8* family = nullptr;
  for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(family, wanted) == 0) return true;
  }
  return false;
}

FontLocation LocateByPattern(const std::string& name) {
  FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) throw FontError("font " + QuotedText(name) + " is not a valid font name");
  // The family asked for, read before substitution adds fallback families.
  FcChar8* family = nullptr;
  const std::string wanted = FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) == FcResultMatch
                                 ? reinterpret_cast<const char*>(family)
                                 : "";
  FcConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) throw FontError("font " + QuotedText(name) + ": fontconfig cannot load its configuration");
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
  if (!match || result != FcResultMatch) throw FontError("font " + QuotedText(name) + " not found");
  if (!wanted.empty() && !DeclaresFamily(match.get(), reinterpret_cast<const FcChar8*>(wanted.c_str()))) {
    throw FontError("font " + QuotedText(name) + " not found");
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw FontError("font " + QuotedText(name) + " has no file");
  }
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return FontLocation{reinterpret_cast<const char*>(file), index};
}

PointKind KindOfTag(unsigned char tag) {
  switch (FT_CURVE_TAG(tag)) {
  case FT_CURVE_TAG_ON:
    return PointKind::kOn;
  case FT_CURVE_TAG_CUBIC:
    return PointKind::kCubic;
  default:
    return PointKind::kQuadratic;
  }
}

} // namespace

bool IsFontPath(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return true;
  for (std::string_view ext : {".ttf", ".otf", ".ttc", ".otc"}) {
    if (EndsWithIgnoreCase(name, ext)) return true;
  }
  return false;
}

FontLocation FindFont(const std::string& name_or_path) {
  if (name_or_path.empty()) throw FontError("no font named");
  if (!IsFontPath(name_or_path)) return LocateByPattern(name_or_path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name_or_path, ec)) {
    throw FontError("font file " + QuotedText(name_or_path) + " not found");
  }
  return FontLocation{name_or_path, 0};
}

struct Font::Faces {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;

  ~Faces() {
    if (shaper != nullptr) hb_font_destroy(shaper);
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

Font::Font(const FontLocation& location) : location_(location), faces_(std::make_unique<Faces>()) {
  const std::string where = "font file " + QuotedText(location.file);
  if (FT_Init_FreeType(&faces_->library) != 0) throw FontError("cannot start FreeType for " + where);
  if (FT_New_Face(faces_->library, location.file.c_str(), location.index, &faces_->face) != 0) {
    throw FontError(where + " cannot be opened");
  }
  if (!FT_IS_SCALABLE(faces_->face) || faces_->face->units_per_EM == 0) {
    throw FontError(where + " has no scalable outlines");
  }
  units_per_em_ = faces_->face->units_per_EM;

  hb_blob_t* blob = hb_blob_create_from_file_or_fail(location.file.c_str());
  if (blob == nullptr) throw FontError(where + " cannot be read");
  hb_face_t* face = hb_face_create(blob, unsigned(location.index));
  hb_blob_destroy(blob);
  faces_->shaper = hb_font_create(face);
  hb_face_destroy(face);
  // Positions in font units: the layout scales them in floating point.
  const int upem = int(faces_->face->units_per_EM);
  hb_font_set_scale(faces_->shaper, upem, upem);
  hb_font_make_immutable(faces_->shaper);
}

Font::~Font() = default;

std::vector<ShapedGlyph> Font::Shape(std::string_view utf8) const {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(faces_->shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    glyphs[i] = ShapedGlyph{info[i].codepoint,        info[i].cluster,         double(pos[i].x_advance),
                            double(pos[i].y_advance), double(pos[i].x_offset), double(pos[i].y_offset)};
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

double Font::NominalAdvance(uint32_t glyph_id) const { return hb_font_get_glyph_h_advance(faces_->shaper, glyph_id); }

std::vector<GlyphContour> Font::Contours(uint32_t glyph_id) const {
  std::lock_guard lock(mutex_);
  FT_Face face = faces_->face;
  if (FT_Load_Glyph(face, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  const FT_Outline& outline = face->glyph->outline;
  std::vector<GlyphContour> contours;
  contours.reserve(size_t(outline.n_contours));
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    GlyphContour contour;
    contour.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
      contour.push_back(GlyphPoint{double(outline.points[i].x), double(outline.points[i].y),
                                   KindOfTag(static_cast<unsigned char>(outline.tags[i]))});
    }
    contours.push_back(std::move(contour));
    first = last + 1;
  }
  return contours;
}

std::shared_ptr<const Font> OpenFont(const std::string& name_or_path) {
  return std::make_shared<const Font>(FindFont(name_or_path));
}

std::shared_ptr<const Font> FontCache::Get(const std::string& name_or_path) {
  std::lock_guard lock(mutex_);
  auto it = fonts_.find(name_or_path);
  if (it != fonts_.end()) return it->second;
  auto font = OpenFont(name_or_path);
  fonts_.emplace(name_or_path, font);
  return font;
}

} // namespace minihost
