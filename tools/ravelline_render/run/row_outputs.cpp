/*
 * Turns output-name patterns into per-row file names and checks them before a batch renders.
 * SplitPattern breaks a pattern into literal and column pieces. PatternColumns checks the column
 * names against the table, HasPlaceholders only asks whether any column piece exists, and
 * ExpandOutputName fills each column piece with the row's cell once NameCellProblem accepts it.
 * FindOutputClash makes sure no two rows claim one directory or video path, and OutputsComplete
 * and RemoveUnfinished look at the files on disk to skip finished rows and clear temporary
 * leftovers.
 */
#include "tools/ravelline_render/run/row_outputs.h"

#include <map>

#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/png_output.h"

namespace ravelline_render {
namespace {

// One piece of a pattern: literal text, or a column's name.
struct PatternPiece {
  std::string text;
  bool column = false;
};

// Splits a pattern; `fail` receives what is wrong.
template <typename Fail>
std::vector<PatternPiece> SplitPattern(std::string_view pattern, Fail fail) {
  // The list starts with one empty literal piece, and each column piece is followed by a fresh
  // empty literal, so literals and columns alternate: "a{x}b" gives "a", column "x", "b", and
  // "{x}" gives "", "x", "".
  std::vector<PatternPiece> pieces(1);
  for (size_t at = 0; at < pattern.size(); ++at) {
    const char c = pattern[at];
    // A doubled brace stands for one literal brace, and the second character is skipped. Testing
    // '}' here too means "}}" is taken before the lone '}' case below can reject it.
    if ((c == '{' || c == '}') && at + 1 < pattern.size() && pattern[at + 1] == c) {
      pieces.back().text.push_back(c);
      ++at;
    } else if (c == '{') {
      // The name runs to the first '}' after the '{', so "{a{b}" names the column "a{b".
      const size_t close = pattern.find('}', at + 1);
      if (close == std::string_view::npos) fail("a { is not closed; write {{ for a brace");
      if (close == at + 1) fail("{} names no column");
      pieces.push_back(PatternPiece{std::string(pattern.substr(at + 1, close - at - 1)), true});
      pieces.emplace_back();
      // Moving `at` to the '}' lets the loop's increment step past it.
      at = close;
    } else if (c == '}') {
      fail("a } closes nothing; write }} for a brace");
    } else {
      pieces.back().text.push_back(c);
    }
  }
  return pieces;
}

// Matches the video's name, then ".partial-", then one or more digits. For "clip.mp4",
// "clip.mp4.partial-42" matches, while "clip.mp4.partial-" and "clip.mp4.partial-4x" do not.
bool IsUnfinishedVideoName(const std::string& name, const std::string& video_name) {
  const std::string prefix = video_name + ".partial-";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

} // namespace

std::vector<std::string> PatternColumns(std::string_view pattern, const std::string& option, const DataTable& table) {
  // Every error names the option and the pattern as shown, then what is wrong.
  const auto fail = [&](const std::string& message) -> void {
    throw InputError(option + " " + ShownText(pattern) + ": " + message);
  };
  std::vector<std::string> columns;
  for (const PatternPiece& piece : SplitPattern(pattern, fail)) {
    if (!piece.column) continue;
    // A column named twice appears twice in the result, in pattern order.
    if (!ColumnIndex(table, piece.text)) fail("{" + piece.text + "} names no column of " + table.source);
    columns.push_back(piece.text);
  }
  return columns;
}

bool HasPlaceholders(std::string_view pattern) {
  bool any = false;
  // A pattern that does not split, such as one with an unclosed brace, counts as having no
  // placeholders rather than throwing. "{{x}}" has none, since its braces are literal.
  try {
    for (const PatternPiece& piece :
         SplitPattern(pattern, [](const std::string& message) -> void { throw InputError(message); }))
      any = any || piece.column;
  } catch (const InputError&) {
    return false;
  }
  return any;
}

std::optional<std::string> NameCellProblem(std::string_view cell) {
  if (cell.empty()) return "an empty cell cannot name a file";
  if (cell == "." || cell == "..") return ShownText(cell) + " cannot name a file";
  // The length check runs before the character scan, so an over-long cell is reported for its
  // length alone.
  if (cell.size() > kMaxNameCellBytes)
    return "a file name of at most " + std::to_string(kMaxNameCellBytes) + " bytes is allowed";
  for (const char c : cell) {
    if (c == '/' || c == '\\') return ShownText(cell) + ": a name may not hold a path separator";
    // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from reading as negative and
    // being rejected.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return ShownText(cell) + ": a name may not hold a control character";
  }
  return std::nullopt;
}

std::string ExpandOutputName(std::string_view pattern, const DataTable& table, const DataRow& row) {
  std::string name;
  const auto fail = [&](const std::string& message) -> void { throw InputError(ShownText(pattern) + ": " + message); };
  for (const PatternPiece& piece : SplitPattern(pattern, fail)) {
    if (!piece.column) {
      name += piece.text;
      continue;
    }
    const std::optional<size_t> column = ColumnIndex(table, piece.text);
    if (!column) fail("{" + piece.text + "} names no column of " + table.source);
    const std::string cell = CellText(row.cells[*column]);
    // Each cell is checked before it joins the name, so a cell such as "a/b" or ".." throws,
    // naming its row and column, instead of reaching the path.
    if (auto problem = NameCellProblem(cell))
      throw InputError(RowPlace(table, row) + ", column " + ShownText(piece.text) + ": " + *problem);
    name += cell;
  }
  return name;
}

std::optional<OutputClash> FindOutputClash(const std::vector<RowOutputs>& outputs) {
  std::map<std::filesystem::path, size_t> owners;
  // Keys are lexically normal, so "out/./a" and "out/a" clash. A row that claims one key twice
  // does not clash with itself, and the first owner is kept as `first`.
  const auto claim = [&](const std::filesystem::path& path, size_t row) -> std::optional<OutputClash> {
    const std::filesystem::path key = path.lexically_normal();
    const auto [it, added] = owners.emplace(key, row);
    if (added || it->second == row) return std::nullopt;
    return OutputClash{it->second, row, path};
  };
  for (size_t i = 0; i < outputs.size(); ++i) {
    // A row's directory is claimed only when it writes frames. The first clash found in row order
    // is returned.
    if (outputs[i].frames) {
      if (auto clash = claim(outputs[i].dir, i)) return clash;
    }
    if (outputs[i].video) {
      if (auto clash = claim(*outputs[i].video, i)) return clash;
    }
  }
  return std::nullopt;
}

bool OutputsComplete(const RowOutputs& outputs, const FrameRange& range) {
  std::error_code ec;
  // A filesystem error lands in `ec` and reads as false, so an unreadable video makes the row
  // incomplete rather than throwing.
  if (outputs.video && !std::filesystem::is_regular_file(*outputs.video, ec)) return false;
  if (!outputs.frames) return true;
  // The range is inclusive, so first 1 and last 3 checks three final PNG files.
  for (int frame = range.first; frame <= range.last; ++frame) {
    if (!std::filesystem::is_regular_file(FramePath(outputs.dir, frame), ec)) return false;
  }
  return true;
}

void RemoveUnfinished(const RowOutputs& outputs, const FrameRange& range) {
  std::error_code ec;
  if (outputs.frames) {
    // Only each frame's temporary name from UnfinishedPngPath is removed, and final files stay. An
    // absent file or a failed removal is ignored through `ec`.
    for (int frame = range.first; frame <= range.last; ++frame)
      std::filesystem::remove(UnfinishedPngPath(FramePath(outputs.dir, frame)), ec);
  }
  if (!outputs.video) return;
  // A bare name such as "clip.mp4" has no parent path, so the current directory is scanned.
  const std::filesystem::path folder = outputs.video->has_parent_path() ? outputs.video->parent_path() : ".";
  const std::string video_name = outputs.video->filename().string();
  // A directory error ends the scan instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsUnfinishedVideoName(it->path().filename().string(), video_name)) std::filesystem::remove(it->path(), ec);
  }
}

} // namespace ravelline_render
