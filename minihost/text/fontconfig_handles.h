// Owners of fontconfig objects, so that every path gives them back.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>

namespace minihost {

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

struct FcObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetDeleter>;

struct FcCharSetDeleter {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using FcCharSetPtr = std::unique_ptr<FcCharSet, FcCharSetDeleter>;

struct FcStrListDeleter {
  void operator()(FcStrList* l) const { FcStrListDone(l); }
};
using FcStrListPtr = std::unique_ptr<FcStrList, FcStrListDeleter>;

// A configuration of our own, destroyed with its owner: the process-wide
// default one is never freed.
struct FcConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

} // namespace minihost
