// The footage of image and video layers, opened for the stand-in host: the
// one place that turns a layer's source into a minihost::FrameSource.
//
//   image  a PNG or JPEG file (told by its content), or a numbered sequence
//          of them written as a pattern ("plate_%04d.png", see
//          image_sequence.h): a source that names an existing file is that
//          file; otherwise a source with a % is a pattern.
//   video  any file ffmpeg decodes (ffprobe describes it first; see
//          video_decoder.h).
//
// A relative source is read against the working directory: the caller
// resolves it against the scene's folder first.
//
// Errors, by who can fix them:
//   FootageSourceError   the source is wrong: the reason alone, one line, no
//                        source in front (see footage_source_error.h);
//   RenderError          ffprobe or ffmpeg is not on the search path or
//                        cannot be started (the message names the file);
//   minihost::FootageError  from FrameAt, when a frame cannot be had later
//                        (the message names the file).
#pragma once

#include <memory>
#include <string>

#include "minihost/footage/frame_source.h"
#include "tools/ravelline_render/footage/footage_source_error.h"

namespace ravelline_render {

enum class FootageKind { kImage, kVideo };

struct FootageOptions {
  // The composition's frame rate: a numbered sequence shows one file a frame
  // at this rate. Needed (> 0) for sequences only.
  double frame_rate = 0.0;
  // Where ffprobe and ffmpeg are looked for (a PATH value). Needed for videos only.
  std::string search_path;
};

// What a source holds, as found when it was checked.
enum class FootageForm { kStill, kSequence, kVideo };
struct FootageInfo {
  FootageForm form = FootageForm::kStill;
  A_long width = 0;
  A_long height = 0;
  bool has_alpha = false; // the file's pixels (any file of a sequence) carry alpha
  long frame_count = 1;   // a still: 1; a sequence: lowest to highest number; a video: as probed
  double frame_rate = 0;  // a sequence: FootageOptions::frame_rate; a video: its own; a still: 0
  double duration = 0;    // frame_count / frame_rate in seconds; a still: 0 (it shows at every time)
};

// Checks the source without decoding pixels (a still's and every sequence
// file's header; a video's probe) and says what it holds. Throws as above.
FootageInfo InspectFootage(const std::string& source, FootageKind kind, const FootageOptions& options);

// Checks the source as InspectFootage does and opens it: a still is decoded
// now (so damage in its pixels is found here), a sequence's files and a
// video's frames when asked for. Throws as above. Call it when the scene is
// read: every reason a source cannot be used comes as a FootageSourceError.
std::shared_ptr<minihost::FrameSource> OpenFootage(const std::string& source, FootageKind kind,
                                                   const FootageOptions& options);

} // namespace ravelline_render
