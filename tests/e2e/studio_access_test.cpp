// The studio's access rules as pure functions: the request's Host, Origin
// and token decide, in that order, and the token compares in full.
#include "tools/ravelline_render/studio/studio_access.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ravelline_render {
namespace {

// The token is 64 characters long, the length NewStudioToken gives.
const std::string kToken(64, 'a');
// The Host header must equal this text exactly. A name for the same machine, or a missing port, is
// refused.
const std::string kAuthority = "127.0.0.1:8123";

TEST(StudioAccess, RequestsAreCheckedByHostThenOriginThenToken) {
  const std::string wrong(64, 'b');
  struct Case {
    const char* name;
    RequestWords words;
    Access expected;
  };
  const Case cases[] = {
      {"cookie", {kAuthority, std::nullopt, kToken, std::nullopt}, Access::kAllowed},
      {"first load", {kAuthority, std::nullopt, std::nullopt, kToken}, Access::kAllowed},
      {"same origin", {kAuthority, "http://127.0.0.1:8123", kToken, std::nullopt}, Access::kAllowed},
      {"no token", {kAuthority, std::nullopt, std::nullopt, std::nullopt}, Access::kNoToken},
      {"wrong cookie", {kAuthority, std::nullopt, wrong, std::nullopt}, Access::kWrongToken},
      {"wrong cookie, right address", {kAuthority, std::nullopt, wrong, kToken}, Access::kWrongToken},
      {"right cookie, wrong address", {kAuthority, std::nullopt, kToken, wrong}, Access::kWrongToken},
      {"token's prefix", {kAuthority, std::nullopt, kToken.substr(0, 63), std::nullopt}, Access::kWrongToken},
      {"empty token", {kAuthority, std::nullopt, "", std::nullopt}, Access::kWrongToken},
      {"rebinding name", {"evil.example:8123", std::nullopt, kToken, std::nullopt}, Access::kWrongHost},
      {"localhost", {"localhost:8123", std::nullopt, kToken, std::nullopt}, Access::kWrongHost},
      {"no port", {"127.0.0.1", std::nullopt, kToken, std::nullopt}, Access::kWrongHost},
      {"no host", {"", std::nullopt, kToken, std::nullopt}, Access::kWrongHost},
      {"wrong host before no token", {"evil.example", std::nullopt, std::nullopt, std::nullopt}, Access::kWrongHost},
      {"other site", {kAuthority, "http://evil.example", kToken, std::nullopt}, Access::kForeignOrigin},
      {"opaque origin", {kAuthority, "null", kToken, std::nullopt}, Access::kForeignOrigin},
      {"https origin", {kAuthority, "https://127.0.0.1:8123", kToken, std::nullopt}, Access::kForeignOrigin},
      {"origin before token", {kAuthority, "http://evil.example", std::nullopt, std::nullopt}, Access::kForeignOrigin},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckRequest(c.words, kAuthority, kToken), c.expected) << c.name;
}

// Every refusal maps to a 4xx status and a text starting "refused: ".
TEST(StudioAccess, RefusalsAreClientErrors) {
  for (const Access access : {Access::kWrongHost, Access::kForeignOrigin, Access::kNoToken, Access::kWrongToken}) {
    EXPECT_GE(AccessStatus(access), 400);
    EXPECT_LT(AccessStatus(access), 500);
    EXPECT_TRUE(AccessText(access).starts_with("refused: ")) << AccessText(access);
  }
}

// Differences at the first, a middle and the last byte are each caught, as is a longer string. Two
// empty strings count as the same.
TEST(StudioAccess, SameSecretComparesEveryByte) {
  EXPECT_TRUE(SameSecret(kToken, kToken));
  EXPECT_TRUE(SameSecret("", ""));
  for (size_t at : {size_t(0), size_t(31), size_t(63)}) {
    std::string other = kToken;
    other[at] = 'c';
    EXPECT_FALSE(SameSecret(kToken, other)) << at;
  }
  EXPECT_FALSE(SameSecret(kToken, kToken + "a"));
}

// Sixteen draws must give sixteen distinct strings of 64 lowercase hex characters.
TEST(StudioAccess, TokensAreFreshHexOfThirtyTwoBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    const std::string token = NewStudioToken();
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 16u);
}

// The cookie's name carries the port. A longer or prefixed name does not match, and a name without
// '=' gives no value, while "name=" gives an empty one. The cookie sent back is HttpOnly and
// SameSite=Strict.
TEST(StudioAccess, CookiesAreFoundByTheirOwnName) {
  struct Case {
    const char* header;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ravelline_studio_8123=abc", "abc"},
      {"a=1; ravelline_studio_8123=abc; b=2", "abc"},
      {"ravelline_studio_81234=abc", std::nullopt},
      {"xravelline_studio_8123=abc", std::nullopt},
      {"ravelline_studio_8123", std::nullopt},
      {"", std::nullopt},
      {"ravelline_studio_8123=", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, TokenCookieName(8123)), c.expected) << c.header;
  const std::string cookie = TokenCookie(8123, "abc");
  EXPECT_TRUE(cookie.starts_with("ravelline_studio_8123=abc;")) << cookie;
  EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos);
}

// Brackets keep the colons of an IPv6 address apart from the port's colon.
TEST(StudioAccess, TheAuthorityBracketsAnIpv6Address) {
  EXPECT_EQ(ListenAuthority("127.0.0.1", 80), "127.0.0.1:80");
  EXPECT_EQ(ListenAuthority("::1", 8080), "[::1]:8080");
}

} // namespace
} // namespace ravelline_render
