// A change in the studio at a time of a keyframed value changes the key at
// that time, or adds one; no key is ever lost.
#include <gtest/gtest.h>

#include "tools/ravelline_render/studio/studio_scene.h"

namespace ravelline_render {
namespace {

TEST(StudioKeys, AChangeAtAKeyTimeChangesThatKeyElseAddsOne) {
  const Json keys = Json::parse(R"({"keyframes": [[0.0, 0], [1.0, 100], [2.0, [1, 2]]]})");
  struct Case {
    double time;
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {1.0, 50, R"([[0.0, 0], [1.0, 50], [2.0, [1, 2]]])"},
      {0.98, 50, R"([[0.0, 0], [1.0, 50], [2.0, [1, 2]]])"},            // within the tolerance
      {0.9, 50, R"([[0.0, 0], [0.9, 50], [1.0, 100], [2.0, [1, 2]]])"}, // outside it: a key between
      {-1.0, 7, R"([[-1.0, 7], [0.0, 0], [1.0, 100], [2.0, [1, 2]]])"},
      {3.0, 7, R"([[0.0, 0], [1.0, 100], [2.0, [1, 2]], [3.0, 7]])"},
      {2.0, Json::parse("[3, 4]"), R"([[0.0, 0], [1.0, 100], [2.0, [3, 4]]])"},
  };
  for (const Case& c : cases) {
    const Json changed = WithKeyAt(keys, c.time, c.value, 0.05);
    EXPECT_EQ(changed["keyframes"], Json::parse(c.expected)) << c.time;
  }
}

TEST(StudioKeys, OtherMembersOfTheValueStay) {
  const Json keys = Json::parse(R"({"keyframes": [[0.0, 0]], "ease": "linear"})");
  const Json changed = WithKeyAt(keys, 0.0, 5, 0.01);
  EXPECT_EQ(changed["ease"], "linear");
  EXPECT_EQ(changed["keyframes"], Json::parse("[[0.0, 5]]"));
}

TEST(StudioKeys, MessagesAreSplitIntoLines) {
  EXPECT_EQ(MessageLines("a\n\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(MessageLines("").empty());
}

} // namespace
} // namespace ravelline_render
