// What made a finished row's outputs, kept beside them as
// `<output>.ravelline.json` (the output being the row's video, or its frames'
// folder when it has none): the row's cells, the SHA-256 of the template and
// of every footage file the row's scene uses (fonts are the system's, not the
// scene's), the options that change the pixels or the video's bytes, and the
// tool's version. A later run renders a row again when its record differs
// from the one it would write, or is missing: outputs made before records
// existed are rendered again once.
//
// A row's record is removed before the row renders and written once all its
// outputs are whole, so a row stopped half-way is never taken for finished.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/ravelline_render/run/render_job.h"
#include "tools/ravelline_render/run/row_outputs.h"
#include "tools/ravelline_render/scene/data_rows.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

using RecordJson = nlohmann::ordered_json;

// The record's file for the row's outputs.
std::filesystem::path RecordPath(const RowOutputs& outputs);

// The SHA-256 of the file's bytes, as 64 lower-case hex digits. Throws
// InputError naming the file when it cannot be read.
std::string FileSha256(const std::filesystem::path& path);

// The SHA-256 of files, each read once however many rows use it.
class FileHashes {
 public:
  const std::string& Of(const std::filesystem::path& path);

 private:
  std::map<std::filesystem::path, std::string> known_;
};

// The footage files the scene reads (a sequence: each of its files), absolute.
std::vector<std::filesystem::path> SceneFiles(const SceneSetup& setup);

// The record of a row rendered as `request` asks (the template's scene file,
// or the built-in demo, and the module): `table` and `row` give its cells
// (none for one scene).
RecordJson RowRecord(const RenderRequest& request, const DataTable& table, const DataRow& row, const SceneSetup& setup,
                     const FrameRange& frames, VideoFormat video, FileHashes& hashes);

// Why the record beside the outputs is not `record`: "no record of what made them",
// "its cells", "the template or its footage", "the options", "the version"
// (joined with " and "); nullopt when it is the same.
std::optional<std::string> RecordDifference(const RowOutputs& outputs, const RecordJson& record);

// Writes the record (whole, under its name once written); removes it. Throw RenderError.
void WriteRecord(const RowOutputs& outputs, const RecordJson& record);
void RemoveRecord(const RowOutputs& outputs);

} // namespace ravelline_render
