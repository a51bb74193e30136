// Many titles from one template: a scene file and a data file whose rows each
// give one title (data_rows.h). Every column is a --set of the row's value
// ("title.text", "bar.fill_color", "title.DELAY_FRAMES"); a column without a
// dot that names no effect parameter only names outputs, and must be used in
// a name. -o and --video-file are patterns that name each row's outputs from
// its cells (row_outputs.h).
//
// Every row is checked before anything renders or is written: its values
// applied to the template, the scene read, the effect's values checked
// against the parameters the module declares, its names made and compared.
// A bad row is reported with its row and column, and nothing is written.
//
// The rows share one process, one host and one module set-up: the module is
// loaded and globally set up once, fonts and laid-out text stay in the host,
// and each row is a fresh project with the template's values and the row's.
// A row's frames render on every core; its video encodes while the next row
// renders. A row whose outputs are complete and whose record says they were
// made from what the row is now is skipped unless forced, so a batch that was
// stopped goes on where it stopped, and a row that changed renders again.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "tools/ravelline_render/run/output_record.h"
#include "tools/ravelline_render/run/render_job.h"
#include "tools/ravelline_render/run/row_outputs.h"
#include "tools/ravelline_render/scene/data_rows.h"

namespace ravelline_render {

// At most this many bad rows are listed; the count says how many there are.
constexpr size_t kMaxListedBadRows = 20;

struct BatchRequest {
  RenderRequest render;           // the template (scene), with -o and --video-file as patterns
  std::filesystem::path data;     // the data file
  bool force = false;             // render complete rows again
  std::optional<size_t> only_row; // this row alone (from 1): a farm's task
  std::string data_name;          // how messages name the data file; empty: by its path (a farm's copy: the user's)
};

// One checked row, ready to render.
struct BatchRow {
  size_t number = 0;     // from 1
  std::string place;     // "rows.csv: row 3 (line 4)"
  RenderRequest request; // the template's, with the row's output names
  SceneDocument document;
  FrameRange frames;
  RowOutputs outputs;
  RecordJson record; // what decides its outputs (output_record.h)
};

// The row's scene as the host takes it, read again when the row renders
// (footage decoded for every row at once would not fit in memory). Throws
// InputError.
SceneSetup RowSetup(const BatchRow& row);

struct BatchPlan {
  DataTable table;
  std::vector<BatchRow> rows;
  VideoFormat video = VideoFormat::kNone;
  std::string ffmpeg;
};

// The row's scene as the batch renders it: `base` (the template with its
// --set values) with the row's cells that set scene values in. Throws
// InputError naming the row and the column.
SceneDocument RowSceneDocument(const SceneDocument& base, const DataTable& table, const DataRow& row);

// Reads the template and the data file and checks every row in `host`
// (which loads the module and sends global set-up). Throws InputError listing
// the bad rows, or what RunRenderJob throws.
BatchPlan PlanBatch(const BatchRequest& request, minihost::Host& host, std::ostream& notes);

// The outputs a row of the plan writes: the video at `video` (none: no video).
RowOutputs OutputsOf(const RenderRequest& row_request, const SceneDocument& document, VideoFormat video);

// The rows of a plan to render: every row when forced; else those whose
// outputs are not complete, and those whose record differs (changed).
struct ChosenRows {
  std::vector<const BatchRow*> rows;
  size_t skipped = 0;
  std::vector<std::string> changed; // "row 2: its cells", "the scene: the options"
};
ChosenRows ChooseRows(const BatchPlan& plan, bool force);

// "3 rows changed since their outputs were made (row 2: its cells; ...)",
// at most kMaxListedChangedRows of them named.
constexpr size_t kMaxListedChangedRows = 5;
std::string ChangedRowsText(const std::vector<std::string>& changed);
// "skipped 3 rows whose outputs are complete (--force renders them again)".
std::string SkippedRowsText(size_t skipped);

struct BatchReport {
  size_t rendered = 0;
  size_t skipped = 0;                         // complete already
  std::vector<std::string> changed;           // rendered again: their records differed
  std::vector<std::filesystem::path> outputs; // each rendered row's video, or its frames' folder
};

// Plans and renders the batch. Throws as RunRenderJob does; a failure of a
// row names the row.
BatchReport RunBatchJob(const BatchRequest& request, std::ostream& notes);

// Runs the batch and turns every failure into one line on `err` and the
// exit code; prints what it wrote on `out` unless `quiet`.
int BatchCommand(const BatchRequest& request, bool quiet, std::ostream& out, std::ostream& err);

} // namespace ravelline_render
