// Whatever a scene file holds, reading it ends in the scene or in an error
// message: mutants of the demo scene never crash the reader or throw
// anything else.
#include <gtest/gtest.h>

#include <cstdint>

#include "minihost/host.h"
#include "tools/ravelline_render/run/module_session.h"
#include "tools/ravelline_render/scene/demo_scene.h"
#include "tools/ravelline_render/scene/effect_values.h"
#include "tools/ravelline_render/scene/scene_document.h"
#include "tools/ravelline_render/scene/scene_project.h"

namespace {

// A small deterministic generator, so a failing mutant can be found again.
class Lcg {
 public:
  // Two generators built with the same seed give the same sequence.
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  // Multiply and add wrap modulo 2^64 as unsigned arithmetic does; only the top 31 bits are
  // returned, so every result is below 2^31.
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return std::uint32_t(state_ >> 33);
  }
  // Remainder maps a draw into [0, n); n == 0 gives 0 rather than dividing by zero.
  size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  std::uint64_t state_;
};

// Lone brackets and punctuation that unbalance the JSON, numbers at the edge of a double's range,
// literals of the wrong type, an escaped NUL and stray keyframe pieces.
const char* const kFragments[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "-",
                                  "1e308",
                                  "-1e308",
                                  "0",
                                  "-0.5",
                                  "null",
                                  "true",
                                  "\"#zzzzzz\"",
                                  "[[[[",
                                  "{\"keyframes\": []}",
                                  "4294967296",
                                  "\"\\u0000\"",
                                  "\"keyframes\"",
                                  "99999"};

// Applies one to three edits, each at a position below the current length; the loop stops once an
// erase has emptied the text.
std::string Mutate(std::string text, Lcg& rng) {
  const int edits = 1 + int(rng.Below(3));
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const size_t at = rng.Below(text.size());
    switch (rng.Below(4)) {
    case 0:
      // erase clamps the count at the string's end, so near the end fewer characters than drawn
      // are removed.
      text.erase(at, 1 + rng.Below(8));
      break;
    case 1:
      text.insert(at, kFragments[rng.Below(std::size(kFragments))]);
      break;
    case 2:
      // Any byte from 0 to 255, NUL and invalid UTF-8 included.
      text[at] = char(rng.Below(256));
      break;
    default: {
      // Replace a number with a fragment.
      const size_t digit = text.find_first_of("0123456789", at);
      // With no digit at or after at, this edit changes nothing but still counts toward the total.
      if (digit == std::string::npos) break;
      // The run takes digits and dots but no sign, so a leading minus stays; if the number ends
      // the text, end is npos and replace clamps that length to the string's end.
      const size_t end = text.find_first_not_of("0123456789.", digit);
      text.replace(digit, end - digit, kFragments[rng.Below(std::size(kFragments))]);
      break;
    }
    }
  }
  return text;
}

// A mutant counts as accepted only if parsing, reading the setup and applying its effect values
// all pass.
TEST(SceneMutationTest, EveryMutantOfTheDemoIsReadOrRejectedWithAMessage) {
  minihost::Host host;
  ravelline_render::LoadEffectModule(host, RAVELLINE_MODULE_PATH);
  ravelline_render::SetUpEffect(host);
  const std::string demo(ravelline_render::DemoSceneJson());
  Lcg rng(20240611);
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string mutant = Mutate(demo, rng);
    // Prints the index and full text of a failing mutant so it can be replayed.
    SCOPED_TRACE("mutant " + std::to_string(i) + ":\n" + mutant);
    try {
      auto document = ravelline_render::ParseSceneText(mutant, "mutant.json", "mutant");
      ravelline_render::ReadSceneSetup(document.json);
      minihost::EffectInstance effect = host.project().effect();
      ravelline_render::ApplyEffectValues(document.json, effect);
      ++accepted;
    } catch (const ravelline_render::InputError& e) {
      EXPECT_NE(std::string(e.what()).find("mutant.json"), std::string::npos) << e.what();
      ++rejected;
    } catch (const ravelline_render::SceneValueError& e) {
      EXPECT_NE(std::string(e.what()), "");
      ++rejected;
    } catch (const std::exception& e) {
      // A throw not derived from std::exception escapes this catch and ends the test body.
      ADD_FAILURE() << "unexpected exception: " << e.what();
    }
  }
  // Both outcomes happen: the mutations neither all break nor all keep the scene.
  EXPECT_GT(accepted, 10);
  // Of the 400 mutants, more than 10 must load and more than 100 must be rejected.
  EXPECT_GT(rejected, 100);
}

} // namespace
