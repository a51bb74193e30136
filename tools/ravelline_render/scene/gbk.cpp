/*
 * Converts GBK bytes to UTF-8 with iconv, opening a new converter on each call; the unique_ptr
 * closes it on every way out, thrown errors included.
 */
#include "tools/ravelline_render/scene/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace ravelline_render {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string GbkToUtf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert GBK to UTF-8");
  const Converter converter(cd);

  // iconv moves a non-const char pointer forward, so the input is first copied into a writable
  // string.
  std::string in(gbk);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  std::string out;
  char buffer[256];
  // Each pass moves at most 256 bytes of output into `out` before any error is checked, so E2BIG
  // just loops again; an illegal or cut-off sequence costs one input byte and one U+FFFD, and
  // conversion carries on after it.
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof(buffer);
    const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, size_t(out_ptr - buffer));
    if (result != size_t(-1)) continue;
    if (errno == E2BIG) continue; // buffer full: go on with the rest
    if (errno != EILSEQ && errno != EINVAL) throw std::runtime_error("iconv failed on GBK text");
    out.append(kReplacement); // an invalid or cut-off character: skip one byte
    ++in_ptr;
    --in_left;
  }
  return out;
}

} // namespace ravelline_render
