// Fuzzes the scene-file loader of ravelline-render: the scene text (up to the
// first zero byte) and up to three --set overrides (the zero-separated pieces
// after it) go through the steps the renderer takes before its first command:
// parsing, the overrides, the composition, layer and host values, the
// effect's values against the parameters the effect declares, and the layer
// frame the first UI update would render.
//
// Checks, besides the sanitizers and the fuzzer's time limit: every rejection
// is one of the tool's input errors, and its text, as the user would see it,
// is one non-empty line without control characters; what is accepted lies
// inside the loader's bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "minihost/host.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/render/layer_frame.h"
#include "minihost/render/layer_render.h"
#include "minihost/text/font.h"
#include "minihost/text/text_cache.h"
#include "support/linked_effect.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

using namespace ravelline_render;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scene_fuzzer: %s\n", what.c_str());
  std::abort();
}

// One line, and no control character in it: what the text repeats from the
// scene or an override is escaped.
void CheckOneLine(const std::string& text) {
  if (text.empty()) Fail("an empty error text");
  if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos) {
    Fail("an error text of more than one line: " + text);
  }
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) Fail("an error text with a control character: " + text);
  }
}

// The effect's parameters as its parameter set-up declares them, made once.
const minihost::EffectInstance& DeclaredEffect() {
  static const minihost::EffectInstance instance = [] {
    minihost::Host host;
    host.AttachModule(ravelline_test::LinkedModule());
    if (host.GlobalSetup() != PF_Err_NONE) Fail("global set-up failed");
    if (host.DeclareParams() != PF_Err_NONE) Fail("parameter set-up failed");
    return host.project().effect();
  }();
  return instance;
}

void CheckBounds(const SceneSetup& setup) {
  if (setup.comp.width < 1 || setup.comp.width > kMaxSide || setup.comp.height < 1 || setup.comp.height > kMaxSide) {
    Fail("a composition size outside the loader's bounds was accepted");
  }
  if (setup.layer.text.size() > kMaxTextBytes) Fail("a text beyond the loader's bound was accepted");
  if (setup.faults.missing_suites.size() > kMaxFaults || setup.faults.failing_calls.size() > kMaxFaults) {
    Fail("more faults than the loader's bound were accepted");
  }
}

// The loading steps; throws what the renderer would turn into one line.
void Load(std::string_view text, const std::vector<std::string>& sets) {
  SceneDocument document = ParseSceneText(text, "fuzz.json", "fuzz");
  for (const std::string& assignment : sets) ApplyOverride(document, assignment);
  SceneSetup setup;
  minihost::EffectInstance effect = DeclaredEffect();
  std::vector<minihost::EffectInstance> instances;
  try {
    setup = ReadSceneSetup(document.json);
    if (!setup.layered) ApplyEffectValues(document.json, effect);
    for (const SceneInstance& entry : setup.instances) {
      instances.push_back(DeclaredEffect());
      ApplyEffectValuesFrom(entry.values, instances.back());
    }
  } catch (const SceneValueError& e) {
    CheckOneLine(SceneErrorText(document, e));
    return;
  } catch (const RenderError& e) { // a video source without ffprobe on PATH
    CheckOneLine(e.what());
    return;
  }
  CheckBounds(setup);
  minihost::Project project;
  ravelline_render::PlaceScene(setup, project);
  if (!setup.layered) project.effect() = effect;
  for (size_t i = 0; i < setup.instances.size(); ++i) {
    const SceneInstance& entry = setup.instances[i];
    project.FindComposition(entry.comp)->layers.at(entry.layer).effects.at(entry.effect) = instances[i];
  }
  minihost::TextCache cache;
  for (minihost::Composition* comp : minihost::AllCompositions(project)) {
    for (const minihost::Layer& layer : comp->layers) {
      try {
        minihost::LayerFrameAt(project, *comp, layer, cache, 0.0, 1.0, 1.0); // a font error is one line
      } catch (const minihost::FontError& e) {
        CheckOneLine(e.what());
      }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\0');
  const std::string_view text = input.substr(0, end);
  std::vector<std::string> sets;
  for (size_t at = end; at != std::string_view::npos && sets.size() < 3;) {
    const size_t next = input.find('\0', at + 1);
    sets.emplace_back(input.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    at = next;
  }
  try {
    Load(text, sets);
  } catch (const InputError& e) {
    CheckOneLine(e.what());
  }
  return 0;
}
