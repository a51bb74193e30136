// A footage source that cannot be used, found when the scene is read: a
// missing or unreadable file, a file that is not what the layer needs, a
// pattern that matches nothing. The message is the reason alone, one line,
// without the source as the scene gives it ("no such file", "not a PNG or
// JPEG image"): the scene reader puts the source's place in front of it. It
// names a file only when that is another file than the source itself (one
// frame of a sequence), and quotes it then.
#pragma once

#include <stdexcept>

namespace ravelline_render {

class FootageSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

} // namespace ravelline_render
