/*
 * Holds the studio's scene as an immutable SceneState swapped in whole. Each edit rebuilds a state
 * from the scene file or the demo, then the --set overrides, then the page's changes and any data
 * row, and installs it under a higher revision. change_mutex_ keeps edits, saves and reloads one
 * at a time. current_mutex_ guards only the swap of current_, table_ and disk_message_, so readers
 * take a shared_ptr snapshot that stays alive while they render. The known texts of the scene and
 * data files tell the studio's own saves from edits made elsewhere.
 */
#include "tools/ravelline_render/studio/studio_scene.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/output/message_writer.h"
#include "tools/ravelline_render/output/png_output.h"
#include "tools/ravelline_render/run/batch_job.h"
#include "tools/ravelline_render/run/cores.h"
#include "tools/ravelline_render/run/host_setup.h"
#include "tools/ravelline_render/run/render_job.h"
#include "tools/ravelline_render/run/stacked_instances.h"
#include "tools/ravelline_render/run/text_coverage.h"
#include "tools/ravelline_render/scene/demo_scene.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/frame_margin_note.h"
#include "tools/ravelline_render/scene/scene_save.h"
#include "tools/ravelline_render/studio/scene_file_guard.h"

namespace ravelline_render {
namespace {

SceneDocument ReadStudioDocument(const std::optional<std::filesystem::path>& scene) {
  // Without a scene path the built-in demo text is parsed instead.
  return scene ? LoadSceneFile(*scene) : ParseSceneText(DemoSceneJson(), "built-in demo scene", "demo");
}

// The value at `target` as --set names it, when it is an object of the
// document; null otherwise.
const Json* ValueAtTarget(const Json& document, const std::string& target) {
  std::vector<std::string> keys;
  std::stringstream words(target);
  for (std::string key; std::getline(words, key, '.');) keys.push_back(key);
  if (keys.empty()) return nullptr;
  const Json* node = &document;
  // In a scene of layers the first key names a layer and the rest is a path inside it.
  // "title.size" finds the layer named "title", then its "size", or the first effect's "size" when
  // the layer has none.
  if (document.contains("layers")) {
    const Json& layers = document["layers"];
    const auto layer = std::find_if(layers.begin(), layers.end(), [&](const Json& l) {
      return l.is_object() && l.contains("name") && l["name"] == keys.front();
    });
    if (layer == layers.end() || keys.size() < 2) return nullptr;
    node = &*layer;
    keys.erase(keys.begin());
    if (keys.size() == 1 && !node->contains(keys.front())) {
      if (!node->contains("effects") || !(*node)["effects"].is_array() || (*node)["effects"].empty()) return nullptr;
      node = &(*node)["effects"][0];
    }
  } else if (keys.size() == 1) {
    // Without layers a bare name is an effect parameter, so "size" is looked up as "effect.size";
    // longer targets are walked as written.
    keys.insert(keys.begin(), "effect");
  }
  for (const std::string& key : keys) {
    if (!node->is_object() || !node->contains(key)) return nullptr;
    node = &(*node)[key];
  }
  return node;
}

bool IsKeyframedValue(const Json* value) {
  return value != nullptr && value->is_object() && value->contains("keyframes") && (*value)["keyframes"].is_array();
}

} // namespace

std::vector<std::string> MessageLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

Json WithKeyAt(const Json& keyframes, double time, const Json& value, double tolerance) {
  Json result = keyframes;
  Json& keys = result["keyframes"];
  size_t insert_at = keys.size();
  for (size_t i = 0; i < keys.size(); ++i) {
    const Json& key = keys[i];
    // Entries that are not a [time, value] pair with a numeric time are skipped and left in place.
    if (!key.is_array() || key.size() < 2 || !key[0].is_number()) continue;
    const double at = key[0].get<double>();
    // A key within the tolerance of the time takes the new value, so the list never holds two keys
    // for one frame. With keys at 0 and 2 and a tolerance of 1/60, time 2.01 replaces the value at
    // 2.
    if (std::abs(at - time) <= tolerance) {
      keys[i][1] = value;
      return result;
    }
    // The new key goes before the first later one, keeping the list in time order when it already
    // was. With keys at 0 and 2, time 1 goes to index 1; with no later key it goes last.
    if (at > time && insert_at == keys.size()) insert_at = i;
  }
  keys.insert(keys.begin() + std::ptrdiff_t(insert_at), Json::array({time, value}));
  return result;
}

StudioScene::StudioScene(std::optional<std::filesystem::path> scene, std::string module_path,
                         std::vector<std::string> sets, std::optional<std::filesystem::path> data)
    : scene_(std::move(scene)), module_path_(std::move(module_path)), sets_(std::move(sets)), data_(std::move(data)) {
  // Known texts are read before the first build, so a later reload compares against the files this
  // state was built from.
  if (scene_) known_text_ = ReadWholeText(*scene_);
  if (data_) {
    known_data_ = ReadWholeText(*data_);
    table_ = std::make_shared<const DataTable>(LoadDataFile(*data_));
  }
  // A failing first build throws out of the constructor, and the studio does not start.
  std::shared_ptr<SceneState> first = Build({}, 0);
  first->revision = next_revision_;
  current_ = std::move(first);
}

std::shared_ptr<const SceneState> StudioScene::Current() const {
  const std::lock_guard lock(current_mutex_);
  // The copy keeps the state alive for its holder after a later Install replaces it.
  return current_;
}

std::shared_ptr<SceneState> StudioScene::Build(std::vector<std::pair<std::string, std::string>> changes, size_t row,
                                               const std::optional<std::string>& press) const {
  auto state = std::make_shared<SceneState>();
  // Each build reads the document from disk again, so a state never depends on a previous state's
  // document.
  state->document = ReadStudioDocument(scene_);
  for (const std::string& assignment : sets_) ApplyOverride(state->document, assignment);
  // The changes are applied in order, so a later change to a target wins.
  for (const auto& [target, value_text] : changes) {
    // A change at a key time arrives as the whole keyframes value.
    const std::string shown = "--set " + minihost::ShownName(target + "=" + value_text);
    // Whole-keyframes text is applied as a JSON value; Build tells it from a plain value by how it
    // begins. Other text goes through the --set parser.
    if (value_text.starts_with("{\"keyframes\"")) {
      ApplyOverrideValue(state->document, target, Json::parse(value_text), false, shown);
    } else {
      ApplyOverride(state->document, target + "=" + value_text);
    }
  }
  state->changes = std::move(changes);
  // The row goes on top of the changes, so its cells win. Row 0, or a row past the table, builds
  // the template.
  if (row > 0 && table_ != nullptr && row <= table_->rows.size()) {
    state->document = RowSceneDocument(state->document, *table_, table_->rows[row - 1]);
    state->row = row;
  }
  std::ostringstream said;
  {
    MessageWriter notes(said);
    const SceneDocument& document = state->document;
    state->setup = WithSceneSource(document, [&] { return ReadSceneSetup(document.json, document.dir); });
    NoteTextShortfalls(document, state->setup, notes);
    NoteFrameMargins(document, notes);
    NoteReplacedInstances(document, state->setup, notes);
    state->host = std::make_unique<minihost::Host>();
    // The host uses every usable core for pixel work.
    state->host->pixel_threads = UsableCores();
    // press, when given, is passed to PrepareHost for this build only.
    PrepareHost(*state->host, module_path_, document, state->setup, press, notes);
  }
  state->messages = MessageLines(said.str());
  return state;
}

std::optional<std::string> StudioScene::Change(const std::string& target, const std::string& value_text, double time) {
  const std::lock_guard lock(change_mutex_);
  const std::shared_ptr<const SceneState> before = Current();
  std::string stored = value_text;
  const Json* now = ValueAtTarget(before->document.json, target);
  // For a keyframed target the edit becomes a key at `time`, and the whole keyframes value is
  // stored as the change.
  if (IsKeyframedValue(now)) {
    Json value;
    try {
      value = Json::parse(value_text);
    } catch (const Json::exception&) {
      // Text that is not JSON is kept as a string, so "0.5" becomes a number and "hello" becomes
      // "hello".
      value = value_text;
    }
    // The tolerance is half a frame: 1/60 s at 30 fps. Rates below 1 are treated as 1, giving 0.5
    // s.
    const double half_frame = 0.5 / std::max(before->setup.comp.frame_rate, 1.0);
    stored = WithKeyAt(*now, time, value, half_frame).dump();
  }
  auto changes = before->changes;
  // Dropping an earlier change to the same target and appending this one keeps one change per
  // target, the latest last.
  std::erase_if(changes, [&](const auto& change) { return change.first == target; });
  changes.emplace_back(target, stored);
  std::shared_ptr<SceneState> next;
  try {
    next = Build(std::move(changes), before->row);
  } catch (...) {
    // A failed build leaves the current state as it was and returns the message for the page.
    return "ravelline-render: " + ReportCurrentException().message;
  }
  Install(std::move(next));
  return std::nullopt;
}

void StudioScene::Install(std::shared_ptr<SceneState> next) {
  const std::lock_guard current_lock(current_mutex_);
  // Revisions only grow, so keys made for an older state never match a newer one.
  next->revision = ++next_revision_;
  current_ = std::move(next);
}

std::optional<std::string> StudioScene::Press(const std::string& target) {
  const std::lock_guard lock(change_mutex_);
  const std::shared_ptr<const SceneState> before = Current();
  // The press is refused in a scene of layers before anything is built.
  if (before->setup.layered)
    return "ravelline-render: in a scene of layers, press " + ShownText(target) +
           " from the command line: --press-button LAYER." + ShownText(target);
  std::shared_ptr<SceneState> next;
  try {
    next = Build(before->changes, before->row, target);
  } catch (...) {
    return "ravelline-render: " + ReportCurrentException().message;
  }
  // What the press wrote stays as the page's changes, so the states built
  // after it keep it.
  const nlohmann::ordered_json was = EffectValuesJson(before->host->project().effect());
  const nlohmann::ordered_json now = EffectValuesJson(next->host->project().effect());
  // Each parameter whose value the press changed, or that is new, becomes a change in place of any
  // earlier change to it. Later builds therefore keep the result without pressing again.
  for (const auto& item : now.items()) {
    const std::string& id = item.key();
    if (was.contains(id) && was[id] == item.value()) continue;
    std::erase_if(next->changes, [&](const auto& change) { return change.first == id; });
    next->changes.emplace_back(id, item.value().dump());
  }
  Install(std::move(next));
  return std::nullopt;
}

std::optional<std::string> StudioScene::PreviewRow(size_t row) {
  const std::lock_guard lock(change_mutex_);
  if (table_ == nullptr) return "ravelline-render: rows are for a studio started with --data";
  // Row 0 passes and shows the template; with 3 rows, row 4 is refused with "... has 3 rows".
  if (row > table_->rows.size())
    return "ravelline-render: " + table_->source + " has " + std::to_string(table_->rows.size()) + " rows";
  try {
    Install(Build(Current()->changes, row));
  } catch (...) {
    return "ravelline-render: " + ReportCurrentException().message;
  }
  return std::nullopt;
}

nlohmann::json StudioScene::RowsJson() const {
  std::shared_ptr<const DataTable> table;
  // The state and the table are taken as snapshots; table_ is read under current_mutex_ because
  // ReloadIfChanged may swap it.
  std::shared_ptr<const SceneState> state = Current();
  {
    const std::lock_guard lock(current_mutex_);
    table = table_;
  }
  // Without --data the rows are JSON null.
  if (table == nullptr) return nullptr;
  // The template as the page has it; each row's cells on top of it, read as
  // the batch reads them (the module's checks wait for the row's preview).
  SceneDocument base = ReadStudioDocument(scene_);
  for (const std::string& assignment : sets_) ApplyOverride(base, assignment);
  for (const auto& [target, value_text] : state->changes) ApplyOverride(base, target + "=" + value_text);
  nlohmann::json rows = nlohmann::json::array();
  for (const DataRow& row : table->rows) {
    nlohmann::json cells = nlohmann::json::array();
    for (const auto& cell : row.cells) cells.push_back(CellText(cell));
    nlohmann::json problem = nullptr;
    try {
      const SceneDocument document = RowSceneDocument(base, *table, row);
      WithSceneSource(document, [&] { return ReadSceneSetup(document.json, document.dir); });
    } catch (...) {
      // A row whose setup cannot be read carries its message; the others carry null.
      problem = "ravelline-render: " + ReportCurrentException().message;
    }
    rows.push_back({{"number", row.number}, {"place", RowPlace(*table, row)}, {"cells", cells}, {"problem", problem}});
  }
  return {{"source", table->source}, {"columns", table->columns}, {"rows", rows}};
}

std::vector<std::string> StudioScene::RenderArguments(const std::string& tool) const {
  std::vector<std::string> argv{tool};
  if (scene_) argv.push_back(scene_->string());
  argv.insert(argv.end(), {"--module", module_path_});
  // The arguments follow Build's order: the scene, the module, the --set overrides, then the
  // page's changes as further --set values. The previewed row is not passed, so with --data the
  // command renders the batch.
  for (const std::string& assignment : sets_) argv.insert(argv.end(), {"--set", assignment});
  for (const auto& [target, value] : Current()->changes) argv.insert(argv.end(), {"--set", target + "=" + value});
  if (data_) argv.insert(argv.end(), {"--data", data_->string()});
  return argv;
}

nlohmann::json ParamUiState(const minihost::EffectInstance& effect) {
  nlohmann::json params = nlohmann::json::array();
  // The loop starts at 1, so the first entry of params is never listed; "index" is the parameter's
  // position in params.
  for (size_t i = 1; i < effect.params.size(); ++i) {
    const minihost::EffectParam& param = effect.params[i];
    // Flags from the instance and from the definition are merged, so either one can disable or
    // hide a parameter.
    const PF_ParamUIFlags flags = param.ui_flags | param.def.ui_flags;
    params.push_back({{"index", i},
                      {"disabled", (flags & PF_PUI_DISABLED) != 0},
                      {"hidden", param.hidden || (flags & PF_PUI_INVISIBLE) != 0}});
  }
  return params;
}

std::filesystem::path StudioScene::Save(const std::string& demo_name) {
  const std::lock_guard lock(change_mutex_);
  std::shared_ptr<const SceneState> state = Current();
  // A row previewed is not the template's: the template is saved.
  if (state->row != 0) state = Build(state->changes, 0);
  // The text comes from the host's project, so values written by a press are saved too.
  const std::string text = SceneText(ProjectSceneJson(state->host->project()));
  if (!scene_) {
    const std::filesystem::path name(demo_name);
    // The demo is saved only under a bare file name ending in .json that does not start with a
    // dot. "title.json" passes; "out/title.json", ".json" and "title.txt" are refused.
    if (demo_name.empty() || name.has_parent_path() || name.filename() != name || name.extension() != ".json" ||
        demo_name.starts_with("."))
      throw InputError(
          "the built-in demo is read-only: save it under a file name ending in .json (it goes into the "
          "folder the studio was started in)");
    // With no known text, the save is refused when the file exists already. scene_ stays empty, so
    // the studio goes on editing the demo.
    SaveSceneText(name, text, std::nullopt);
    return name;
  }
  SaveSceneText(*scene_, text, known_text_);
  // Taking the saved text as known keeps ReloadIfChanged from treating this write as an edit made
  // elsewhere.
  known_text_ = text;
  {
    const std::lock_guard current_lock(current_mutex_);
    disk_message_.clear();
  }
  try {
    // The file now holds the changes, so the state is rebuilt from it with none, keeping the
    // previewed row.
    Install(Build({}, Current()->row));
  } catch (...) {
    // The file holds what the page showed; a state that cannot be read back
    // from it keeps the one on screen.
  }
  return *scene_;
}

bool StudioScene::ReloadIfChanged() {
  // With neither file there is nothing on disk to watch, and no lock is taken.
  if (!scene_ && !data_) return false;
  const std::lock_guard lock(change_mutex_);
  const std::optional<std::string> on_disk = scene_ ? ReadWholeText(*scene_) : std::nullopt;
  const std::optional<std::string> data_on_disk = data_ ? ReadWholeText(*data_) : std::nullopt;
  if (on_disk == known_text_ && data_on_disk == known_data_) return false;
  // The texts count as known even when the build below fails, so a broken file is reported once
  // and stays in disk_message_ until it changes again.
  known_text_ = on_disk;
  try {
    if (data_on_disk != known_data_) {
      known_data_ = data_on_disk;
      auto table = std::make_shared<const DataTable>(LoadDataFile(*data_));
      const std::lock_guard current_lock(current_mutex_);
      // table_ is swapped under current_mutex_ because RowsJson reads it there.
      table_ = std::move(table);
    }
    const std::shared_ptr<const SceneState> before = Current();
    // The page's changes survive the reload. The previewed row is kept only while the table still
    // has it, otherwise row 0 is built; without a table it is always 0.
    Install(Build(before->changes, table_ != nullptr && before->row <= table_->rows.size() ? before->row : 0));
    const std::lock_guard current_lock(current_mutex_);
    disk_message_.clear();
  } catch (...) {
    const std::lock_guard current_lock(current_mutex_);
    disk_message_ = "ravelline-render: " + ReportCurrentException().message;
  }
  return true;
}

std::string StudioScene::disk_message() const {
  const std::lock_guard lock(current_mutex_);
  // A copy is returned, since a reload may replace the text at any time.
  return disk_message_;
}

std::string StudioScene::RenderPng(const SceneState& state, const FrameShown& shown) {
  minihost::Host& host = *state.host;
  const minihost::Layer* kept =
      shown.layer.empty() ? nullptr : &NamedLayer(host, shown.layer, "--output layer:" + ShownText(shown.layer));
  minihost::FrameResult result = RenderSceneFrame(host, state.document, shown.frame, shown.downsample, kept);
  // The render's error and message go through CheckCommand before any frame is encoded.
  CheckCommand("the render of frame " + std::to_string(shown.frame), result.err, result.return_msg);
  const std::vector<std::uint8_t> png =
      EncodePng((shown.layer.empty() && !shown.effect_output ? *result.comp_frame : *result.layer_output).View());
  return std::string(png.begin(), png.end());
}

} // namespace ravelline_render
