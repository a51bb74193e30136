// The scene the studio shows, one accepted state at a time. A state is the
// scene document (the file, or the built-in demo) with the command line's
// --set values and the page's changes in, read and set up in a host of its
// own exactly as a render sets one up; once made it never changes, so the
// renders of a frame share it while a change builds the next state beside
// it. A change that the scene refuses leaves the state as it was, and its
// message is the line the command line would print for the same --set.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "minihost/host.h"
#include "tools/ravelline_render/scene/data_rows.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace ravelline_render {

struct SceneState {
  long revision = 0;
  SceneDocument document;
  SceneSetup setup;
  std::unique_ptr<minihost::Host> host;
  std::vector<std::string> messages; // the warnings and notes of the set-up, as the command line prints them
  // The page's values that are not in the file, in the order they were made:
  // target ("OPACITY", "layer.text") and the value as typed.
  std::vector<std::pair<std::string, std::string>> changes;
  size_t row = 0; // with --data: the row previewed (from 1); 0: the template
};

// What a frame shows: the composited frame, or a layer's effect output.
struct FrameShown {
  int frame = 1;              // from 1
  int downsample = 1;         // 1, 2 or 4
  std::string layer;          // "": the composited frame; a name: that layer's effect output
  bool effect_output = false; // with no layer named: the default layer's effect output (--output layer)
};

class StudioScene {
 public:
  // Reads the scene (none: the built-in demo) with the command line's `sets`
  // and sets it up. Throws as a render's set-up does.
  StudioScene(std::optional<std::filesystem::path> scene, std::string module_path, std::vector<std::string> sets,
              std::optional<std::filesystem::path> data = std::nullopt);

  std::shared_ptr<const SceneState> Current() const;

  // Sets `target` (as --set names it) to `value_text` (as --set takes it) at
  // `time` seconds. A keyframed value keeps its keys: the key at that time
  // (within half a frame) takes the value, or a new key is added there.
  // Returns the refusal's line, or none when the new state is in place.
  std::optional<std::string> Change(const std::string& target, const std::string& value_text, double time);

  // Presses the button `target` (DETECT_FILL_COLOR) as the host's user
  // would: the values the module writes in answer become the page's
  // changes. Returns the refusal's line, or none.
  std::optional<std::string> Press(const std::string& target);

  // The frame as PNG bytes. Throws InputError or RenderError with the line
  // the command line would print.
  static std::string RenderPng(const SceneState& state, const FrameShown& shown);

  // The command line that renders the current state as the render button
  // does: `tool` with the scene (or none for the demo), the module, the
  // command line's --set values and then the page's, and --data.
  std::vector<std::string> RenderArguments(const std::string& tool) const;

  // With --data: previews row `row` (from 1; 0: the template alone) with
  // its cells applied as the batch applies them. Returns the refusal's line
  // (the row's bad cell named), or none.
  std::optional<std::string> PreviewRow(size_t row);
  // The data file's rows for the picker: {"source", "columns", "rows": [{
  // "number", "place", "cells", "problem"}]}, a row's problem being the line
  // its first bad cell gives (null for a good row); null without --data.
  nlohmann::json RowsJson() const;

  // Whether the scene came from a file (the demo is read-only).
  bool has_file() const { return scene_.has_value(); }

  // Writes the current state as --save-project does, atomically, with the
  // previous version kept (scene_file_guard.h): to the scene's file, or for
  // the demo to `demo_name` (a file name of the working folder). Refuses
  // when the file changed on disk since it was loaded. Returns the path
  // written. Throws InputError.
  std::filesystem::path Save(const std::string& demo_name);

  // Reads the scene file again when another program changed it, keeping the
  // page's changes on top. Returns whether it changed; a file that no longer
  // reads leaves the state as it was and says why in disk_message().
  bool ReloadIfChanged();
  std::string disk_message() const;

 private:
  std::shared_ptr<SceneState> Build(std::vector<std::pair<std::string, std::string>> changes, size_t row,
                                    const std::optional<std::string>& press = std::nullopt) const;
  void Install(std::shared_ptr<SceneState> next);

  const std::optional<std::filesystem::path> scene_;
  const std::string module_path_;
  const std::vector<std::string> sets_;
  const std::optional<std::filesystem::path> data_;
  std::mutex change_mutex_; // one change at a time
  mutable std::mutex current_mutex_;
  std::shared_ptr<const SceneState> current_;
  long next_revision_ = 1;
  std::optional<std::string> known_text_;  // the file's text when it was loaded or saved
  std::optional<std::string> known_data_;  // the data file's
  std::shared_ptr<const DataTable> table_; // the data file's rows; null without --data
  std::string disk_message_;
};

// The keyframes `keyframes` ({"keyframes": [[t, v], ...]}) with `value` at
// `time`: the key within `tolerance` seconds of it changed, or a key added
// in time order. Every other key stays as it was.
Json WithKeyAt(const Json& keyframes, double time, const Json& value, double tolerance);

// The effect instance's user-interface state after the module's UI update:
// for each parameter (index 1 up) whether it is disabled and whether it is
// hidden, as {"index", "disabled", "hidden"}.
nlohmann::json ParamUiState(const minihost::EffectInstance& effect);

// "line 1\nline 2\n" as its lines, without empty ones.
std::vector<std::string> MessageLines(const std::string& text);

} // namespace ravelline_render
