// Who may talk to the studio: a local tool with no open door. Every request
// carries the studio's random token (in its cookie, or once in the first
// page's address), names the studio's own address in Host (a rebinding
// DNS name does not), and comes from no other site (Origin). The checks are
// pure functions of the request's words, so tests call them directly; the
// server applies them before any route runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelline_render {

// 32 random bytes from the kernel as 64 hexadecimal digits. Throws
// RenderError when the kernel gives none.
std::string NewStudioToken();

// Whether `a` and `b` are equal, in a time that depends on their lengths
// alone, never on where they first differ.
bool SameSecret(std::string_view a, std::string_view b);

// The name of the cookie that carries the token of the studio on `port`:
// each studio on the machine keeps its own.
std::string TokenCookieName(int port);
// The Set-Cookie value that the first page load gives.
std::string TokenCookie(int port, std::string_view token);
// The value of cookie `name` in a Cookie header; none without it.
std::optional<std::string> CookieValue(std::string_view cookie_header, std::string_view name);

// The Host header a request to the studio listening on `address`:`port`
// carries: "127.0.0.1:8080", "[::1]:8080".
std::string ListenAuthority(std::string_view address, int port);

// What the words of a request say about it.
struct RequestWords {
  std::string host;                       // the Host header ("" without one)
  std::optional<std::string> origin;      // the Origin header
  std::optional<std::string> cookie;      // the token cookie's value
  std::optional<std::string> query_token; // ?token=
};

enum class Access {
  kAllowed,
  kWrongHost,     // 421: not the address the studio listens on
  kForeignOrigin, // 403: a request started by another site
  kNoToken,       // 401
  kWrongToken,    // 403
};

// Checks a request: Host first, then Origin, then the token (the cookie's,
// or the address's on a page load).
Access CheckRequest(const RequestWords& words, std::string_view authority, std::string_view token);

// The HTTP status and the one-line text of a refusal.
int AccessStatus(Access access);
std::string AccessText(Access access);

} // namespace ravelline_render
