// Where a batch's rows go. The user names the outputs with patterns in which
// {column} stands for the row's cell in that column ("out/{name}",
// "renders/{team}_{match}.mp4"; {{ and }} are braces). A cell that names a
// file is one file name: not empty, not "." or "..", without a path separator
// or a control character, at most kMaxNameCellBytes long. So a row's outputs
// stay inside the folders the patterns name, and two rows never share one:
// every output must have a name of its own.
//
// An output is complete when it is whole under its final name: every frame's
// PNG file and the video each take their names only when they are written
// whole, so a batch that was stopped renders again only the rows it had not
// finished.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ravelline_render/run/frame_range.h"
#include "tools/ravelline_render/scene/data_rows.h"

namespace ravelline_render {

constexpr size_t kMaxNameCellBytes = 200;

// The columns a pattern names, in order. Throws InputError naming `option`
// for a brace that is not closed or opened, or a column the table lacks.
std::vector<std::string> PatternColumns(std::string_view pattern, const std::string& option, const DataTable& table);
// Whether a pattern names any column.
bool HasPlaceholders(std::string_view pattern);

// Why `cell` cannot be a file name, or nullopt when it can.
std::optional<std::string> NameCellProblem(std::string_view cell);

// The pattern with the row's cells in. Throws InputError naming the row and
// the column of a cell that cannot be a file name.
std::string ExpandOutputName(std::string_view pattern, const DataTable& table, const DataRow& row);

// A row's outputs.
struct RowOutputs {
  std::filesystem::path dir;                  // the frames' directory (also the video's, by default)
  std::optional<std::filesystem::path> video; // none: no video
  bool frames = true;                         // PNG files are written
};

// The first pair of rows whose outputs share a name: indexes into `outputs`,
// and the shared path. Paths are compared as written, made lexically normal.
struct OutputClash {
  size_t first = 0;
  size_t second = 0;
  std::filesystem::path path;
};
std::optional<OutputClash> FindOutputClash(const std::vector<RowOutputs>& outputs);

// Whether every output of the row is whole under its name (frames of `range`).
bool OutputsComplete(const RowOutputs& outputs, const FrameRange& range);

// Removes what an earlier run stopped in the middle of the row left: PNG and
// video files under their temporary names.
void RemoveUnfinished(const RowOutputs& outputs, const FrameRange& range);

} // namespace ravelline_render
