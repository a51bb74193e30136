/*
 * Decides whether a request may reach the studio. A random token is drawn once from the kernel,
 * and a per-port cookie carries it. CheckRequest compares the request's Host, Origin and token
 * against the listening authority and the token, returning an Access. That result maps to a status
 * and a text. The string parsing is done by hand on string_views.
 */
#include "tools/ravelline_render/studio/studio_access.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {

std::string NewStudioToken() {
  std::array<std::uint8_t, 32> bytes{};
  size_t filled = 0;
  // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped; EINTR
  // retries, and a zero or error return throws.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw RenderError("the studio's token: the kernel gave no random bytes");
    filled += size_t(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t byte : bytes) {
    // The high nibble comes first, so the byte 0xa7 becomes "a7" and 32 bytes give 64 digits.
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // Only the length may end the comparison early; for tokens both lengths are 64.
  if (a.size() != b.size()) return false;
  volatile unsigned char difference = 0;
  // Every byte difference is ORed in without an early return, and the volatile accumulator keeps
  // the loop from being cut short.
  for (size_t i = 0; i < a.size(); ++i) difference = difference | (static_cast<unsigned char>(a[i] ^ b[i]));
  return difference == 0;
}

std::string TokenCookieName(int port) { return "ravelline_studio_" + std::to_string(port); }

std::string TokenCookie(int port, std::string_view token) {
  // HttpOnly keeps the page's scripts from reading the token; SameSite=Strict keeps browsers from
  // sending it on requests started by other sites.
  return TokenCookieName(port) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Strict";
}

std::optional<std::string> CookieValue(std::string_view cookie_header, std::string_view name) {
  while (!cookie_header.empty()) {
    const size_t end = cookie_header.find(';');
    std::string_view pair = cookie_header.substr(0, end);
    // The rest after the semicolon becomes the next header to scan; without one, scanning ends
    // after this pair.
    cookie_header = end == std::string_view::npos ? std::string_view() : cookie_header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t equals = pair.find('=');
    // Pairs without '=' are skipped, and names must match exactly. In "a=1;
    // ravelline_studio_8080=ff" the second pair gives "ff"; the first matching pair wins.
    if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
    return std::string(pair.substr(equals + 1));
  }
  return std::nullopt;
}

std::string ListenAuthority(std::string_view address, int port) {
  // Any colon marks an IPv6 literal, which Host writes in brackets: "::1" and 8080 give
  // "[::1]:8080".
  const bool ipv6 = address.find(':') != std::string_view::npos;
  return (ipv6 ? "[" + std::string(address) + "]" : std::string(address)) + ":" + std::to_string(port);
}

Access CheckRequest(const RequestWords& words, std::string_view authority, std::string_view token) {
  if (words.host != authority) return Access::kWrongHost;
  // A request without Origin passes this step; one with Origin must name exactly the studio's own
  // http address.
  if (words.origin && *words.origin != "http://" + std::string(authority)) return Access::kForeignOrigin;
  // The cookie is checked first when present; the address token stands in only without a cookie.
  const std::optional<std::string>& given = words.cookie ? words.cookie : words.query_token;
  if (!given) return Access::kNoToken;
  // A wrong cookie is not rescued by a right address, nor the other way round.
  if (!SameSecret(*given, token)) return Access::kWrongToken;
  // With a right cookie and a wrong address token, the request is still refused.
  if (words.cookie && words.query_token && !SameSecret(*words.query_token, token)) return Access::kWrongToken;
  return Access::kAllowed;
}

int AccessStatus(Access access) {
  switch (access) {
  case Access::kAllowed:
    return 200;
  case Access::kWrongHost:
    return 421;
  case Access::kForeignOrigin:
    return 403;
  case Access::kNoToken:
    return 401;
  case Access::kWrongToken:
    return 403;
  }
  // Reached only for a value outside the enumerators; it refuses.
  return 403;
}

std::string AccessText(Access access) {
  switch (access) {
  case Access::kAllowed:
    return "allowed";
  case Access::kWrongHost:
    return "refused: the request's Host is not the address the studio listens on";
  case Access::kForeignOrigin:
    return "refused: the request comes from another site";
  case Access::kNoToken:
    return "refused: no token; open the address the studio printed";
  case Access::kWrongToken:
    return "refused: a wrong token; open the address the studio printed";
  }
  // As in AccessStatus, an unknown value is treated as refused.
  return "refused";
}

} // namespace ravelline_render
