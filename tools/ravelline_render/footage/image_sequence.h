// Numbered sequences of still images: a pattern such as "plate_%04d.png"
// names one PNG or JPEG file per frame, with printf's formatting of the
// frame number: %d (no padding) or %0Nd (at least N digits, zero-padded);
// %% stands for a % sign. The number goes in the file name, not in a folder.
//
// Frames count from the lowest number present: at rate r, layer time t shows
// number lowest + floor(t × r + 1e-9), clamped to the lowest and the highest
// present. A number missing inside the run shows the nearest present number
// below it (the sequence holds its last frame over a gap). Every file must
// have the size of the others; all are checked when the sequence is opened,
// and their pixels decoded only when a frame is asked for, a few kept.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "minihost/footage/frame_source.h"
#include "tools/ravelline_render/footage/image_format.h"

namespace ravelline_render {

struct SequencePattern {
  std::string prefix; // the path before the number, %% made %
  std::string suffix; // the rest of the file name after it
  int min_digits = 1; // N of %0Nd; 1 for %d
};

// Whether `source` is to be read as a pattern: it holds a '%'.
bool HasPatternMark(std::string_view source);

// The pattern `source` writes. Throws FootageSourceError: no frame number,
// more than one, a % that is neither %d, %0Nd (N from 1 to 9) nor %%, or the
// number inside a folder name.
SequencePattern ParseSequencePattern(std::string_view source);

// The path of frame number `number` (>= 0), as printf would write it.
std::string SequencePath(const SequencePattern& pattern, long number);

// The number of a file name (no folder) the pattern writes exactly, or
// nullopt: "plate_0012.png" is 12 for plate_%04d.png, "plate_012.png" and
// "plate_00012.png" are not of the sequence.
std::optional<long> SequenceNumberOf(const SequencePattern& pattern, std::string_view file_name);

// The number shown at frame index `index` of a sequence whose present numbers
// are `numbers` (sorted, not empty): the lowest plus the index, clamped to the
// highest, or the nearest present below it.
long SequenceNumberAt(const std::vector<long>& numbers, long index);

// A pattern with the numbers of its files, and the header they share.
struct SequenceFiles {
  SequencePattern pattern;
  std::vector<long> numbers; // sorted, at least one
  ImageHeader header;        // of the first file; has_alpha: of any file
};

// Finds the files of the sequence `source` and reads every file's header.
// Throws FootageSourceError: a bad pattern, a missing folder, no file that
// matches, a file that cannot be read or is not an image (named in the
// reason), files of different sizes.
SequenceFiles FindSequenceFiles(std::string_view source);

// The frame source of a sequence shown at `rate` frames a second (> 0).
// Safe from several threads. Its frames throw minihost::FootageError naming
// the file when a file can no longer be decoded or has changed size.
std::shared_ptr<minihost::FrameSource> OpenImageSequence(SequenceFiles files, double rate);

} // namespace ravelline_render
