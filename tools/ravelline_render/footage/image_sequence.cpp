/*
 * Turns a printf-style frame pattern into a set of numbered image files and serves them as frames.
 * ParseSequencePattern splits the pattern into prefix, padding and suffix. FindSequenceFiles lists
 * the pattern's folder, keeps the names SequenceNumberOf maps back to a number, sorts them and
 * reads every header to fix one size. OpenImageSequence wraps the result in a SequenceSource,
 * which maps time to a present number and decodes that file on demand into a small mutex-guarded
 * cache.
 */
#include "tools/ravelline_render/footage/image_sequence.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/footage/footage_source_error.h"
#include "tools/ravelline_render/footage/frame_index.h"
#include "tools/ravelline_render/footage/still_image.h"

namespace ravelline_render {
namespace {

constexpr int kMaxPadding = 9;            // %09d
constexpr size_t kMaxNumberDigits = 18;   // fits a long
constexpr size_t kSequenceFramesKept = 4; // decoded frames a sequence keeps

const char kPatternHelp[] = "write %d or %0Nd (such as %04d) for the frame number, and %% for a % sign";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A conversion that is not a frame number, as written: "%s", "%5d", "%-4d".
std::string BadConversion(std::string_view source, size_t at) {
  // Scans at most seven characters after the % for a letter and keeps up to and including it:
  // "%-4d" stays "%-4d", "%s" stays "%s"; the min stops at the end of a pattern with no letter.
  size_t end = at + 1;
  while (end < source.size() && end - at < 8 && !std::isalpha(static_cast<unsigned char>(source[end]))) ++end;
  return std::string(source.substr(at, std::min(end + 1, source.size()) - at));
}

// Zero-pads to at least min_digits, as %0Nd does: Digits(7, 4) is "0007", Digits(12345, 4) is
// "12345".
std::string Digits(long number, int min_digits) {
  std::string digits = std::to_string(number);
  if (digits.size() < size_t(min_digits)) digits.insert(0, size_t(min_digits) - digits.size(), '0');
  return digits;
}

// The folder a pattern's files are in, and the start of their names.
std::pair<std::filesystem::path, std::string> SplitFolder(const std::string& prefix) {
  // The last slash splits: "plate_" gives {".", "plate_"}, "/plate_" gives {"/", "plate_"},
  // "a/b/plate_" gives {"a/b", "plate_"}.
  const size_t slash = prefix.rfind('/');
  if (slash == std::string::npos) return {".", prefix};
  return {slash == 0 ? "/" : prefix.substr(0, slash), prefix.substr(slash + 1)};
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

class SequenceSource : public minihost::FrameSource {
 public:
  // count_ spans the lowest to the highest number, gaps included: numbers 10, 11, 14 give 5.
  SequenceSource(SequenceFiles files, double rate)
      : files_(std::move(files)), rate_(rate), count_(files_.numbers.back() - files_.numbers.front() + 1) {}

  A_long width() const override { return files_.header.width; }
  A_long height() const override { return files_.header.height; }

  std::shared_ptr<const minihost::WorldBuffer> FrameAt(double layer_seconds) override {
    // The index is taken over that whole span and SequenceNumberAt turns it into a present number,
    // so a gap repeats the frame below it.
    const long number = SequenceNumberAt(files_.numbers, FrameIndexAt(layer_seconds, rate_, count_));
    if (auto kept = Kept(number)) return kept;
    // Decoded without the lock: other threads keep their frames meanwhile.
    std::shared_ptr<const minihost::WorldBuffer> frame = Decode(number);
    Keep(number, frame);
    return frame;
  }

 private:
  struct KeptFrame {
    long number;
    std::shared_ptr<const minihost::WorldBuffer> frame;
  };

  std::shared_ptr<const minihost::WorldBuffer> Kept(long number) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const KeptFrame& kept : kept_) {
      if (kept.number == number) return kept.frame;
    }
    return nullptr;
  }

  void Keep(long number, const std::shared_ptr<const minihost::WorldBuffer>& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const KeptFrame& kept : kept_) {
      if (kept.number == number) return; // another thread decoded it too
    }
    kept_.push_front(KeptFrame{number, frame});
    // Newest at the front; past four entries the oldest drops out, though callers still holding
    // its buffer keep it alive through their shared_ptr.
    if (kept_.size() > kSequenceFramesKept) kept_.pop_back();
  }

  std::shared_ptr<const minihost::WorldBuffer> Decode(long number) const {
    const std::string path = SequencePath(files_.pattern, number);
    std::shared_ptr<const minihost::WorldBuffer> frame;
    try {
      frame = DecodeImage(path);
    } catch (const FootageSourceError& e) {
      // Rethrown as minihost::FootageError with the file's path in front, the error kind FrameAt's
      // callers get.
      throw minihost::FootageError(OneLine(path) + ": " + e.what());
    }
    // Files are only checked when the sequence is opened; one replaced since then with another
    // size is refused here.
    if (frame->width() != width() || frame->height() != height())
      throw minihost::FootageError(OneLine(path) + ": the image is now " + std::to_string(frame->width()) + "x" +
                                   std::to_string(frame->height()) + ", the sequence's frames " +
                                   std::to_string(width()) + "x" + std::to_string(height()));
    return frame;
  }

  const SequenceFiles files_;
  const double rate_;
  const long count_; // frame indexes from the lowest number to the highest
  std::mutex mutex_;
  std::deque<KeptFrame> kept_; // the latest first
};

} // namespace

bool HasPatternMark(std::string_view source) { return source.find('%') != std::string_view::npos; }

SequencePattern ParseSequencePattern(std::string_view source) {
  SequencePattern pattern;
  std::string* out = &pattern.prefix;
  int numbers = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '%') {
      out->push_back(source[i]);
      continue;
    }
    if (i + 1 == source.size()) throw FootageSourceError(std::string("the pattern ends with a %: ") + kPatternHelp);
    if (source[i + 1] == '%') {
      out->push_back('%');
      ++i;
      continue;
    }
    size_t at = i + 1;
    int padding = 1;
    // Padding needs a 0 followed by a digit: "%5d" keeps padding 1, stops at '5' and fails the 'd'
    // check below.
    if (source[at] == '0' && at + 1 < source.size() && IsDigit(source[at + 1])) {
      padding = 0;
      for (++at; at < source.size() && IsDigit(source[at]); ++at)
        padding = std::min(padding * 10 + (source[at] - '0'), 100);
      if (padding < 1 || padding > kMaxPadding)
        throw FootageSourceError(ShownText(source.substr(i, at + 1 - i)) + " pads the frame number to " +
                                 std::to_string(padding) + " digits; from 1 to " + std::to_string(kMaxPadding) +
                                 " are allowed");
    }
    if (at >= source.size() || source[at] != 'd')
      throw FootageSourceError(ShownText(BadConversion(source, i)) + " is not a frame number: " + kPatternHelp);
    ++numbers;
    pattern.min_digits = padding;
    out = &pattern.suffix;
    i = at;
  }
  if (numbers == 0) throw FootageSourceError(std::string("the pattern has no frame number: ") + kPatternHelp);
  if (numbers > 1)
    throw FootageSourceError("the pattern has " + std::to_string(numbers) + " frame numbers; a sequence has one");
  // Only the suffix is checked: a slash there means a folder name follows the number.
  if (pattern.suffix.find('/') != std::string::npos)
    throw FootageSourceError("the frame number is in a folder name; it goes in the file name");
  return pattern;
}

std::string SequencePath(const SequencePattern& pattern, long number) {
  return pattern.prefix + Digits(number, pattern.min_digits) + pattern.suffix;
}

std::optional<long> SequenceNumberOf(const SequencePattern& pattern, std::string_view file_name) {
  const std::string start = SplitFolder(pattern.prefix).second;
  const std::string& end = pattern.suffix;
  // Strict: at least one digit must sit between the name's start and the suffix.
  if (file_name.size() <= start.size() + end.size()) return std::nullopt;
  if (file_name.substr(0, start.size()) != start || file_name.substr(file_name.size() - end.size()) != end)
    return std::nullopt;
  const std::string_view digits = file_name.substr(start.size(), file_name.size() - start.size() - end.size());
  if (digits.size() > kMaxNumberDigits || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  long number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  // With "plate_%04d.png": "plate_0012.png" reads 12 and rewrites as "0012", kept; "plate_012.png"
  // reads 12 but rewrites as "0012", refused, so each number maps to one name.
  if (Digits(number, pattern.min_digits) != digits) return std::nullopt; // not the way printf writes it
  return number;
}

long SequenceNumberAt(const std::vector<long>& numbers, long index) {
  // With numbers 10, 11, 14: index 3 wants 13 and gets 11; index 9 wants 19, clamped to 14; a
  // negative index counts as 0 and gets 10.
  const long wanted = std::min(numbers.front() + std::max(index, 0L), numbers.back());
  // wanted is never below front(), so upper_bound never returns begin() and the step back stays
  // inside the vector.
  return *(std::upper_bound(numbers.begin(), numbers.end(), wanted) - 1);
}

SequenceFiles FindSequenceFiles(std::string_view source) {
  SequenceFiles files;
  files.pattern = ParseSequencePattern(source);
  const std::filesystem::path folder = SplitFolder(files.pattern.prefix).first;
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    throw FootageSourceError("the folder of the pattern does not exist");
  if (ec) throw FootageSourceError("cannot list the folder of the pattern: " + ec.message());
  for (const auto& entry : entries) {
    if (auto number = SequenceNumberOf(files.pattern, entry.path().filename().string()))
      files.numbers.push_back(*number);
  }
  // The example name is frame 1 in the pattern's padding, such as "plate_0001.png".
  if (files.numbers.empty())
    throw FootageSourceError("no file matches the pattern (names such as " +
                             ShownText(FileNameOf(SequencePath(files.pattern, 1))) + ")");
  // Directory order is unspecified; sorting gives the front/back reads and upper_bound their
  // ordered input.
  std::sort(files.numbers.begin(), files.numbers.end());

  for (long number : files.numbers) {
    const std::string path = SequencePath(files.pattern, number);
    ImageHeader header;
    try {
      header = ReadImageHeader(path);
    } catch (const FootageSourceError& e) {
      throw FootageSourceError(ShownText(FileNameOf(path)) + ": " + e.what());
    }
    // The lowest number sets the size every other file must match.
    if (number == files.numbers.front()) {
      files.header = header;
    } else if (header.width != files.header.width || header.height != files.header.height) {
      throw FootageSourceError(ShownText(FileNameOf(path)) + " is " + std::to_string(header.width) + "x" +
                               std::to_string(header.height) + ", the first frame " +
                               std::to_string(files.header.width) + "x" + std::to_string(files.header.height) +
                               "; the frames of a sequence have one size");
    }
    // has_alpha is an or over all files, so one file with transparency marks the whole sequence.
    files.header.has_alpha = files.header.has_alpha || header.has_alpha;
  }
  return files;
}

std::shared_ptr<minihost::FrameSource> OpenImageSequence(SequenceFiles files, double rate) {
  // The files are moved in; rate is passed on to FrameIndexAt in each FrameAt call.
  return std::make_shared<SequenceSource>(std::move(files), rate);
}

} // namespace ravelline_render
