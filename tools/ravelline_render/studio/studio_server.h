// The studio's HTTP server: the page's own assets, the scene's description,
// its frames as PNG, and the page's changes. Every request passes the access
// checks (studio_access.h) before any route runs; a path the server does not
// know is a 404, never a file. Bodies are capped, and a request the server
// cannot read gets a 4xx and ends only its own connection.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/ravelline_render/studio/studio_scene.h"

namespace ravelline_render {

// The largest request body the studio reads.
constexpr size_t kMaxStudioBody = 256 * 1024;
// What the frame cache keeps, in PNG bytes.
constexpr size_t kStudioFrameBudget = 512u * 1024 * 1024;

struct StudioAddress {
  std::string host = "127.0.0.1";
  int port = 0; // 0: any free port
};

class StudioServer {
 public:
  // Binds the address. Throws InputError when it cannot.
  StudioServer(StudioScene& scene, nlohmann::ordered_json description, const StudioAddress& address, std::string token);
  ~StudioServer();
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;

  int port() const;
  // Serves on a thread of its own until Stop().
  void Start();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The address the studio prints: http://ADDR:PORT/?token=TOKEN.
std::string StudioUrl(const std::string& host, int port, const std::string& token);

} // namespace ravelline_render
