/*
 * Finds a font by fontconfig name or by file path, checks what was found, and opens it with
 * FreeType for outlines and with HarfBuzz for shaping and metrics. A name is parsed, substituted
 * and matched by fontconfig. The match is then refused unless it keeps the asked family and has a
 * face for every element of the name. A path must be a regular file that FreeType reads as
 * scalable. Font keeps both libraries' objects in Faces. FontCache shares opened fonts by name and
 * by file and face index, and asks FontFallback for a font to use for a given character.
 */
#include "minihost/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <tuple>

#include "minihost/shown_text.h"
#include "minihost/text/font_fallback.h"
#include "minihost/text/fontconfig_handles.h"

namespace minihost {
namespace {

// Characters pass through unsigned before tolower, so bytes above 127 never reach it as negative
// values.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                    [](char a, char b) { return std::tolower(unsigned(a)) == std::tolower(unsigned(b)); });
}

// The elements of a fontconfig name after its families and sizes, unescaped:
// "DejaVu Sans:bold:style=Oblique" gives "bold" and "style=Oblique".
std::vector<std::string> NameElements(std::string_view name) {
  std::vector<std::string> elements;
  std::string current;
  bool in_families = true;
  for (size_t i = 0; i < name.size(); ++i) {
    // A backslash escapes the next character, so an escaped colon stays inside the element; a
    // final backslash with nothing after it is kept as a literal.
    if (name[i] == '\\' && i + 1 < name.size()) {
      if (!in_families) current += name[i + 1];
      ++i;
    } else if (name[i] == ':') {
      if (!in_families && !current.empty()) elements.push_back(current);
      current.clear();
      in_families = false;
    } else if (!in_families) {
      current += name[i];
    }
  }
  if (!in_families && !current.empty()) elements.push_back(current);
  return elements;
}

// Fontconfig may hold a numeric object as a double or as an integer, so both are tried; nullopt
// when the pattern has neither.
std::optional<double> NumberOf(FcPattern* pattern, const char* object) {
  double value = 0;
  if (FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch) return value;
  int whole = 0;
  if (FcPatternGetInteger(pattern, object, 0, &whole) == FcResultMatch) return double(whole);
  return std::nullopt;
}

// Every value of a multi-valued object is checked, for example each family name a face declares,
// not only the first.
bool DeclaresString(FcPattern* match, const char* object, const FcChar8* wanted) {
  FcChar8* value = nullptr;
  for (int n = 0; FcPatternGetString(match, object, n, &value) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(value, wanted) == 0) return true;
  }
  return false;
}

// True when `got` lies on the same side of the regular range [low, high] as
// `asked` (in it when `asked` is): a bold face for "bold", any slanted one for
// "italic", a regular one for "medium".
bool SameSide(double asked, double got, double low, double high) {
  // For example, weight with regular range [80, 100]: asking bold (200) passes only for a face
  // above 100, so a medium face fails.
  if (asked > high) return got > high;
  if (asked < low) return got < low;
  return got >= low && got <= high;
}

// False when the matched face lacks what one element of a name asks for.
bool FaceHas(FcPattern* asked, FcPattern* match) {
  FcChar8* style = nullptr;
  // Each style the element names must be declared by the matched face, compared ignoring case.
  for (int n = 0; FcPatternGetString(asked, FC_STYLE, n, &style) == FcResultMatch; ++n) {
    if (!DeclaresString(match, FC_STYLE, style)) return false;
  }
  const struct {
    const char* object;
    double low, high; // the values counted as regular
  } axes[] = {{FC_WEIGHT, FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM},
              {FC_SLANT, FC_SLANT_ROMAN, FC_SLANT_ROMAN},
              {FC_WIDTH, FC_WIDTH_NORMAL, FC_WIDTH_NORMAL}};
  for (const auto& axis : axes) {
    const auto want = NumberOf(asked, axis.object);
    const auto got = NumberOf(match, axis.object);
    // An axis that the element leaves unset, or that the face does not report, is not checked.
    if (want && got && !SameSide(*want, *got, axis.low, axis.high)) return false;
  }
  return true;
}

// The styles the installed faces of `family` declare first, faces of normal
// width first, each width lightest and upright first:
// "Book, Oblique, Bold, Bold Oblique, Condensed, ...".
std::string FamilyStyles(FcConfig* config, const std::string& family) {
  FcPatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSetPtr objects(FcObjectSetBuild(FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr));
  FcFontSetPtr fonts(FcFontList(config, pattern.get(), objects.get()));
  struct Face {
    double width, weight, slant;
    std::string style;
    // Normal width first, then lightest and upright first.
    bool operator<(const Face& o) const {
      return std::make_tuple(width != FC_WIDTH_NORMAL, width, weight, slant, style) <
             std::make_tuple(o.width != FC_WIDTH_NORMAL, o.width, o.weight, o.slant, o.style);
    }
  };
  std::vector<Face> faces;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* style = nullptr;
    if (FcPatternGetString(font, FC_STYLE, 0, &style) != FcResultMatch) continue;
    // Faces without a style string are left out; missing numbers default to normal width 100,
    // regular weight 80 and upright slant 0.
    faces.push_back(Face{NumberOf(font, FC_WIDTH).value_or(100), NumberOf(font, FC_WEIGHT).value_or(80),
                         NumberOf(font, FC_SLANT).value_or(0), reinterpret_cast<const char*>(style)});
  }
  std::sort(faces.begin(), faces.end());
  std::string list;
  std::vector<std::string> seen;
  for (const Face& face : faces) {
    // A style name shared by several faces is listed once, at its first place in the sorted order.
    if (std::find(seen.begin(), seen.end(), face.style) != seen.end()) continue;
    seen.push_back(face.style);
    list += (list.empty() ? "" : ", ") + face.style;
  }
  return list;
}

// Refuses a name whose elements fontconfig would drop or bend silently: a
// word that is no style ("blod"), a property it does not know, or a style,
// weight, slant or width the family has no face for.
void CheckNameElements(const std::string& name, const std::string& family, FcPattern* match, FcConfig* config) {
  for (const std::string& element : NameElements(name)) {
    const size_t equals = element.find('=');
    std::string problem;
    // A bare word must be a fontconfig constant such as bold or italic; a key=value element must
    // name an object type fontconfig knows.
    if (equals == std::string::npos) {
      int value = 0;
      if (!FcNameConstant(reinterpret_cast<const FcChar8*>(element.c_str()), &value))
        problem = "no style " + QuotedText(element);
    } else if (const FcObjectType* type = FcNameGetObjectType(element.substr(0, equals).c_str());
               type == nullptr || type->type == FcTypeUnknown) {
      // An unknown property is refused at once, without the family's style list that the other
      // problems carry.
      throw FontError("font " + QuotedText(name) + ": " + QuotedText(element.substr(0, equals)) +
                      " is not a font property");
    }
    if (problem.empty()) {
      // The element is parsed alone as ":element", so the asked pattern holds only what this one
      // element asks for.
      FcPatternPtr asked(FcNameParse(reinterpret_cast<const FcChar8*>((":" + element).c_str())));
      if (asked && !FaceHas(asked.get(), match)) problem = "no face for " + QuotedText(element);
    }
    if (problem.empty()) continue;
    // The message lists the family's styles and, when the match declares a style, a name that
    // would select the matched face.
    const std::string styles = FamilyStyles(config, family);
    FcChar8* example = nullptr;
    const std::string hint = FcPatternGetString(match, FC_STYLE, 0, &example) == FcResultMatch
                                 ? "; name one as " + QuotedText(family + ":style=" + reinterpret_cast<char*>(example))
                                 : "";
    throw FontError("font " + QuotedText(name) + ": the family " + QuotedText(family) + " has " + problem +
                    "; its styles are " + (styles.empty() ? "none" : styles) + hint);
  }
}

// The first family of a pattern; empty for none.
std::string FirstFamily(const FcPattern* pattern) {
  FcChar8* family = nullptr;
  return FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch ? reinterpret_cast<const char*>(family)
                                                                             : "";
}

FontLocation LocateByPattern(const std::string& name) {
  FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) throw FontError("font " + QuotedText(name) + " is not a valid font name");
  // The family asked for, read before substitution adds fallback families.
  const std::string wanted = FirstFamily(pattern.get());
  FcConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) throw FontError("font " + QuotedText(name) + ": fontconfig cannot load its configuration");
  // Configuration rules and defaults are applied before matching, so the match can come from a
  // family other than the one asked for.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
  if (!match || result != FcResultMatch) throw FontError("font " + QuotedText(name) + " not found");
  // The match must declare the asked family among its names; a name with no family skips this and
  // the element check.
  if (!wanted.empty() && !DeclaresString(match.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()))) {
    throw FontError("font " + QuotedText(name) + " not found");
  }
  if (!wanted.empty()) CheckNameElements(name, wanted, match.get(), config.get());
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw FontError("font " + QuotedText(name) + " has no file");
  }
  // FC_INDEX may be absent, in which case the face index stays 0.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return FontLocation{reinterpret_cast<const char*>(file), index};
}

// Throws unless FreeType reads the file as a font with scalable outlines.
void CheckFontFile(const std::string& path) {
  const std::string where = "font file " + QuotedText(path);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw FontError("cannot start FreeType for " + where);
  FT_Face face = nullptr;
  const bool opened = FT_New_Face(library, path.c_str(), 0, &face) == 0;
  // A units_per_EM of zero counts as unscalable, the same test Font's constructor makes.
  const bool scalable = opened && FT_IS_SCALABLE(face) && face->units_per_EM != 0;
  // The face and library are released before either throw, so every path frees what it opened.
  if (opened) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!opened) throw FontError(where + " is not a font that FreeType can read");
  if (!scalable) throw FontError(where + " has no scalable outlines");
}

PointKind KindOfTag(unsigned char tag) {
  // An off-curve point without the cubic bit is a quadratic control point.
  switch (FT_CURVE_TAG(tag)) {
  case FT_CURVE_TAG_ON:
    return PointKind::kOn;
  case FT_CURVE_TAG_CUBIC:
    return PointKind::kCubic;
  default:
    return PointKind::kQuadratic;
  }
}

// The strings of a list fontconfig hands over, which is freed here.
std::vector<std::string> TakeStrings(FcStrList* taken) {
  // A null list gives an empty vector.
  FcStrListPtr list(taken);
  std::vector<std::string> strings;
  for (FcChar8* item = list ? FcStrListNext(list.get()) : nullptr; item != nullptr; item = FcStrListNext(list.get()))
    strings.emplace_back(reinterpret_cast<const char*>(item));
  return strings;
}

} // namespace

bool IsFontPath(std::string_view name) {
  // Any slash or backslash, or a font file extension in any case, marks a path: "Arial.ttf" is a
  // path, while "Arial:bold" is a fontconfig name.
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return true;
  for (std::string_view ext : {".ttf", ".otf", ".ttc", ".otc"}) {
    if (EndsWithIgnoreCase(name, ext)) return true;
  }
  return false;
}

FontLocation FindFont(const std::string& name_or_path) {
  if (name_or_path.empty()) throw FontError("no font named");
  if (!IsFontPath(name_or_path)) return LocateByPattern(name_or_path);
  // The error_code overload keeps filesystem errors from throwing; they are reported as a file not
  // found.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name_or_path, ec)) {
    throw FontError("font file " + QuotedText(name_or_path) + " not found");
  }
  CheckFontFile(name_or_path);
  // A path always names face 0 of its file.
  return FontLocation{name_or_path, 0};
}

std::string RequestedFamily(const std::string& name) {
  FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  return pattern ? FirstFamily(pattern.get()) : "";
}

FontconfigView ViewFontconfig() {
  FcConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) throw FontError("fontconfig cannot load its configuration");
  FcPatternPtr any(FcPatternCreate());
  FcObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr));
  if (!any || !objects) throw FontError("fontconfig cannot list the installed fonts");
  FontconfigView view;
  view.config_files = TakeStrings(FcConfigGetConfigFiles(config.get()));
  view.font_dirs = TakeStrings(FcConfigGetFontDirs(config.get()));
  FcFontSetPtr fonts(FcFontList(config.get(), any.get(), objects.get()));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file);
    FcChar8* family = nullptr;
    // A face declaring several families gives one entry per family, all with the same file; a face
    // without a file gets an empty file string.
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
      view.fonts.push_back({reinterpret_cast<const char*>(family), file ? reinterpret_cast<const char*>(file) : ""});
  }
  return view;
}

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> families;
  for (SeenFont& font : ViewFontconfig().fonts) families.push_back(std::move(font.family));
  // Sorting then removing adjacent duplicates lists a family with many faces once.
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

struct Font::Faces {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;

  // Released in reverse order of creation: the HarfBuzz font, then the FreeType face, then its
  // library.
  ~Faces() {
    if (shaper != nullptr) hb_font_destroy(shaper);
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

Font::Font(const FontLocation& location) : location_(location), faces_(std::make_unique<Faces>()) {
  const std::string where = "font file " + QuotedText(location.file);
  // faces_ already exists when these throws can happen, so the destroyed member frees whatever was
  // opened so far.
  if (FT_Init_FreeType(&faces_->library) != 0) throw FontError("cannot start FreeType for " + where);
  if (FT_New_Face(faces_->library, location.file.c_str(), location.index, &faces_->face) != 0) {
    throw FontError(where + " cannot be opened");
  }
  if (!FT_IS_SCALABLE(faces_->face) || faces_->face->units_per_EM == 0) {
    throw FontError(where + " has no scalable outlines");
  }
  units_per_em_ = faces_->face->units_per_EM;

  // HarfBuzz reads the file itself rather than sharing FreeType's face; the same face index
  // selects the face within a collection.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(location.file.c_str());
  if (blob == nullptr) throw FontError(where + " cannot be read");
  hb_face_t* face = hb_face_create(blob, unsigned(location.index));
  // The blob and face are released at once because the HarfBuzz face and font keep their own
  // references to them.
  hb_blob_destroy(blob);
  faces_->shaper = hb_font_create(face);
  hb_face_destroy(face);
  // Positions in font units: the layout scales them in floating point.
  const int upem = int(faces_->face->units_per_EM);
  hb_font_set_scale(faces_->shaper, upem, upem);
  // Made immutable before any shaping; only Contours, which uses the FreeType face, takes mutex_.
  hb_font_make_immutable(faces_->shaper);
  hb_font_extents_t extents{};
  // When HarfBuzz reports no horizontal extents, ascender_ and descender_ keep their defaults.
  if (hb_font_get_h_extents(faces_->shaper, &extents)) {
    ascender_ = extents.ascender;
    descender_ = extents.descender;
  }
}

Font::~Font() = default;

std::vector<ShapedGlyph> Font::Shape(const ShapingRun& run) const {
  const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> owner(hb_buffer_create(), &hb_buffer_destroy);
  hb_buffer_t* buffer = owner.get();
  // The whole context is added but only [begin, end) is shaped, so HarfBuzz sees neighbouring text
  // for contextual forms, and clusters are byte offsets into context.
  hb_buffer_add_utf8(buffer, run.context.data(), int(run.context.size()), unsigned(run.begin),
                     int(run.end - run.begin));
  hb_buffer_set_direction(buffer, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  // A zero script leaves the script to be guessed from the text.
  if (run.script != 0) hb_buffer_set_script(buffer, hb_script_t(run.script));
  hb_buffer_guess_segment_properties(buffer); // the language, and no script for text without one
  hb_shape(faces_->shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs(count);
  for (unsigned i = 0; i < count; ++i) {
    // Advances and offsets are in font units, because of the scale set in the constructor.
    glyphs[i] = ShapedGlyph{info[i].codepoint,        info[i].cluster,         double(pos[i].x_advance),
                            double(pos[i].y_advance), double(pos[i].x_offset), double(pos[i].y_offset)};
  }
  return glyphs;
}

bool Font::HasCharacter(char32_t c) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is .notdef, so a character mapped to it counts as missing.
  return hb_font_get_nominal_glyph(faces_->shaper, c, &glyph) && glyph != 0;
}

double Font::NominalAdvance(uint32_t glyph_id) const { return hb_font_get_glyph_h_advance(faces_->shaper, glyph_id); }

std::vector<GlyphContour> Font::Contours(uint32_t glyph_id) const {
  // FT_Load_Glyph writes into the face's single glyph slot, so loads are serialised.
  std::lock_guard lock(mutex_);
  FT_Face face = faces_->face;
  // Loaded unscaled and unhinted, so points are in font units like the shaped positions; a glyph
  // that fails to load or has no outline gives no contours.
  if (FT_Load_Glyph(face, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  const FT_Outline& outline = face->glyph->outline;
  std::vector<GlyphContour> contours;
  contours.reserve(size_t(outline.n_contours));
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    // contours[c] is the index of the contour's last point, so contour ends {3, 7} give points
    // 0..3 and 4..7.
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
  // Opens a new Font on every call, bypassing any cache.
  return std::make_shared<const Font>(FindFont(name_or_path));
}

FontCache::FontCache() : fallback_(std::make_unique<FontFallback>()) {}
FontCache::~FontCache() = default;

std::shared_ptr<const Font> FontCache::Get(const std::string& name_or_path) {
  {
    std::lock_guard lock(mutex_);
    // Keyed by the exact string given; two names for one face still share a Font through OpenAt's
    // location table.
    if (auto it = fonts_.find(name_or_path); it != fonts_.end()) return it->second;
  }
  // Finding and opening run outside the lock; if two callers race, emplace keeps the first entry
  // and both return it.
  auto font = OpenAt(FindFont(name_or_path));
  std::lock_guard lock(mutex_);
  return fonts_.emplace(name_or_path, font).first->second;
}

std::shared_ptr<const Font> FontCache::OpenAt(const FontLocation& location) {
  // A font file together with a face index identifies one face, so different names that match it
  // share one Font.
  const std::pair<std::string, int> key{location.file, location.index};
  {
    std::lock_guard lock(mutex_);
    if (auto it = by_location_.find(key); it != by_location_.end()) return it->second;
  }
  // Opened without the lock: a race only opens the file twice.
  auto font = std::make_shared<const Font>(location);
  std::lock_guard lock(mutex_);
  return by_location_.emplace(key, font).first->second;
}

std::shared_ptr<const Font> FontCache::FallbackFor(const std::string& name_or_path, char32_t c) {
  // A path is passed to FontFallback as an empty name rather than as the file path.
  const auto location = fallback_->FontFor(IsFontPath(name_or_path) ? std::string() : name_or_path, c);
  // No location gives nullptr, as does a face that fails to open below.
  if (!location) return nullptr;
  try {
    return OpenAt(*location);
  } catch (const FontError&) {
    return nullptr; // a font fontconfig lists but FreeType cannot open stands in for nothing
  }
}

} // namespace minihost
