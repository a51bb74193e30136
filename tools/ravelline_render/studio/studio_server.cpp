/*
 * Serves the studio page over HTTP on one port, with every request first passing an access check
 * on its Host, Origin, token cookie or token query. The routes read the StudioScene's current
 * state, serve frames as PNG through a FrameCache keyed by state revision, apply changes, presses,
 * row previews and saves, and start or cancel a render. Each handler that installs a new state
 * then drops the cached frames of every other revision. Beside the server thread, a watcher thread
 * polls the scene file and a render-ahead thread fills the cache; both wait on watch_mutex and
 * watch_wake and end once stopping is set. The constructor registers the routes and binds, Start
 * launches the threads, and Stop ends them before stopping the server.
 */
#include "tools/ravelline_render/studio/studio_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "minihost/text/font.h"
#include "minihost/time_base.h"
#include "tools/ravelline_render/base/tool_errors.h"
#include "tools/ravelline_render/studio/frame_cache.h"
#include "tools/ravelline_render/studio/render_run.h"
#include "tools/ravelline_render/studio/studio_access.h"
#include "tools/ravelline_render/studio/studio_page.h"

namespace ravelline_render {
namespace {

constexpr const char* kJsonType = "application/json";
// The frames playback renders ahead of the one the page asked for.
constexpr int kFramesAhead = 8;
// The page's name for the effect's own output (--output layer).
constexpr const char* kEffectOutput = "@effect";

// What a frame shows, as the cache names it.
std::string ShownKey(const FrameShown& shown) {
  // Each kind of view gets a distinct cache name: effect output gives "layer", a layer named title
  // gives "layer:title", and neither gives "comp".
  return shown.effect_output ? "layer" : shown.layer.empty() ? "comp" : "layer:" + shown.layer;
}

// Every refusal and error reply has this shape: the status plus a JSON body {"message": ...} that
// the page can show.
void SendMessage(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(nlohmann::json{{"message", message}}.dump(), kJsonType);
}

// A whole number parameter within [low, high]; none when it is absent or
// anything else.
std::optional<int> WholeParam(const httplib::Request& req, const char* name, int low, int high) {
  if (!req.has_param(name)) return std::nullopt;
  const std::string text = req.get_param_value(name);
  int value = 0;
  // from_chars must consume the whole text, so "12x" stops at 'x' and is refused. A value that
  // overflows int sets ec, and a value outside the range is also refused; with low 1, "0" gives
  // none.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

} // namespace

std::string StudioUrl(const std::string& host, int port, const std::string& token) {
  // The token rides in the query only on this first address; the "/" route moves it into a cookie.
  return "http://" + ListenAuthority(host, port) + "/?token=" + token;
}

struct StudioServer::Impl {
  // A reference, so the scene must outlive the server; each handler takes its own snapshot with
  // Current().
  StudioScene& scene;
  const nlohmann::ordered_json description;
  const std::string host;
  const std::string token;
  // Stays 0 until the StudioServer constructor binds; for an asked-for port 0 it then holds the
  // port the system chose.
  int port = 0;
  // The host:port that CheckAccess compares requests against, set only after binding.
  std::string authority;
  httplib::Server server;
  FrameCache cache{kStudioFrameBudget};
  RenderRun render;
  std::thread thread;
  // Looks at the scene file four times a second: an edit made elsewhere
  // shows within a second.
  std::thread watcher;
  // Guards stopping and the ahead_* fields, shared by the watcher, the render-ahead thread, Frame
  // and Stop.
  std::mutex watch_mutex;
  std::condition_variable watch_wake;
  bool stopping = false;
  // Playback renders ahead on a thread of its own: the frames after the one
  // the page asked for go into the cache while the page shows it. A newer
  // request replaces the frames still to do.
  std::thread ahead_thread;
  std::shared_ptr<const SceneState> ahead_state; // under watch_mutex
  FrameShown ahead_from;
  // Raised by each ahead request. RenderAhead compares it with the request it last took, both to
  // wake for new work and to drop a batch a newer request has replaced.
  long ahead_request = 0;
  // Listed once when Impl is built. If listing throws, the page gets an empty font list rather
  // than the studio failing.
  const std::vector<std::string> fonts = InstalledFonts();

  static std::vector<std::string> InstalledFonts() {
    try {
      return minihost::InstalledFontFamilies();
    } catch (const std::exception&) {
      return {};
    }
  }

  // The lock is held only to take a request and between frames. Rendering runs unlocked, so Frame
  // can post a newer request meanwhile.
  void RenderAhead() {
    std::unique_lock lock(watch_mutex);
    long done_request = 0;
    while (true) {
      // Both counters start at 0, so the thread sleeps until the first request with ahead arrives.
      watch_wake.wait(lock, [&] { return stopping || ahead_request != done_request; });
      if (stopping) return;
      done_request = ahead_request;
      const std::shared_ptr<const SceneState> state = ahead_state;
      FrameShown shown = ahead_from;
      lock.unlock();
      const int frames = minihost::FrameCount(state->setup.comp);
      for (int k = 0; k < kFramesAhead; ++k) {
        // With 24 frames and a request for frame 20, the batch is 21, 22, 23, 24, 1, 2, 3, 4.
        shown.frame = shown.frame % frames + 1; // past the last frame: the first, as a loop plays
        {
          const std::lock_guard check(watch_mutex);
          // Checked before each frame, so a newer request or Stop waits for at most the frame
          // being rendered.
          if (stopping || ahead_request != done_request) break;
        }
        const FrameKey key{state->revision, shown.frame, shown.downsample, ShownKey(shown)};
        // A frame already cached still counts toward the eight, so the batch never reaches past
        // frame plus kFramesAhead.
        if (cache.Find(key) != nullptr) continue;
        try {
          cache.Keep(key, std::make_shared<const std::string>(StudioScene::RenderPng(*state, shown)));
        } catch (...) {
          break; // the page's own request for the frame says why
        }
      }
      lock.lock();
    }
  }

  void Watch() {
    std::unique_lock lock(watch_mutex);
    // wait_for returns true only when stopping is set, which ends the loop; otherwise it returns
    // false after each 250 ms and polls again.
    while (!watch_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping; })) {
      // The lock is released during the reload so that Stop, Frame and the render-ahead thread are
      // not held up by file reading.
      lock.unlock();
      if (scene.ReloadIfChanged()) cache.KeepOnlyRevision(scene.Current()->revision);
      lock.lock();
    }
  }

  Impl(StudioScene& s, nlohmann::ordered_json d, std::string h, std::string t)
      : scene(s), description(std::move(d)), host(std::move(h)), token(std::move(t)) {}

  // Runs before routing for every request, page and assets included. Unhandled lets routing go on,
  // while Handled ends the request with the refusal already written.
  httplib::Server::HandlerResponse CheckAccess(const httplib::Request& req, httplib::Response& res) const {
    RequestWords words;
    words.host = req.get_header_value("Host");
    if (req.has_header("Origin")) words.origin = req.get_header_value("Origin");
    // The cookie's name comes from the port, so only the cookie this port's studio set is read.
    if (req.has_header("Cookie")) words.cookie = CookieValue(req.get_header_value("Cookie"), TokenCookieName(port));
    if (req.has_param("token")) words.query_token = req.get_param_value("token");
    const Access access = CheckRequest(words, authority, token);
    if (access == Access::kAllowed) return httplib::Server::HandlerResponse::Unhandled;
    SendMessage(res, AccessStatus(access), AccessText(access));
    return httplib::Server::HandlerResponse::Handled;
  }

  // The effect instances the page edits: a one-layer scene's, or the first
  // of each layer of the main composition (a --set of NAME.ID reaches it),
  // each with its values in the document and its UI state in the host.
  static nlohmann::json InstancesJson(const SceneState& state) {
    nlohmann::json instances = nlohmann::json::array();
    const nlohmann::json& document = state.document.json;
    if (!state.setup.layered) {
      // A one-layer scene has a single instance with no prefix, whose values are the document's
      // "effect" object.
      instances.push_back({{"layer", ""},
                           {"prefix", ""},
                           {"values", document.value("effect", nlohmann::json::object())},
                           {"ui", ParamUiState(state.host->project().effect())}});
      return instances;
    }
    const std::vector<minihost::Layer>& layers = state.host->project().comp.layers;
    const nlohmann::json& listed = document["layers"];
    // Host layers and document "layers" are paired by index, and the loop stops at the shorter
    // list.
    for (size_t i = 0; i < layers.size() && i < listed.size(); ++i) {
      // Layers with no effect, or no name for a NAME.ID target, are left off the page.
      if (layers[i].effects.empty() || layers[i].name.empty()) continue;
      const nlohmann::json& effects = listed[i].value("effects", nlohmann::json::array());
      instances.push_back({{"layer", layers[i].name},
                           {"prefix", layers[i].name + "."},
                           {"values", effects.empty() ? nlohmann::json::object() : effects[0]},
                           {"ui", ParamUiState(layers[i].effects.front())},
                           {"more", layers[i].effects.size() - 1}});
    }
    return instances;
  }

  nlohmann::json SceneJson() const {
    // One snapshot keeps every field below describing the same state even if a change lands
    // meanwhile. cached_frames and disk_message are still read live.
    const std::shared_ptr<const SceneState> state = scene.Current();
    const minihost::Composition& comp = state->setup.comp;
    nlohmann::json changes = nlohmann::json::array();
    for (const auto& [target, value] : state->changes) changes.push_back({target, value});
    nlohmann::json layers = nlohmann::json::array();
    for (const minihost::Layer& layer : comp.layers) layers.push_back(layer.name);
    return {{"name", state->document.name},
            {"source", state->document.source},
            {"has_file", scene.has_file()},
            {"revision", state->revision},
            {"frames", minihost::FrameCount(comp)},
            {"frame_rate", comp.frame_rate},
            {"width", comp.width},
            {"height", comp.height},
            {"layers", layers},
            {"fonts", fonts},
            {"cached_frames", cache.frames()},
            {"instances", InstancesJson(*state)},
            {"messages", state->messages},
            {"disk_message", scene.disk_message()},
            {"changes", changes},
            {"row", state->row},
            {"document", state->document.json},
            {"description", description}};
  }

  void Frame(const httplib::Request& req, httplib::Response& res) {
    const std::shared_ptr<const SceneState> state = scene.Current();
    const int frames = minihost::FrameCount(state->setup.comp);
    const std::optional<int> frame = WholeParam(req, "frame", 1, frames);
    const std::optional<int> downsample = WholeParam(req, "downsample", 1, 4);
    // The range check allows 1 to 4, so 3 is refused here; downsample=3 gets the 400.
    if (!frame || !downsample || *downsample == 3)
      return SendMessage(res, 400, "expected frame=1 to " + std::to_string(frames) + " and downsample=1, 2 or 4");
    FrameShown shown{*frame, *downsample, req.has_param("layer") ? req.get_param_value("layer") : ""};
    // The page's "@effect" asks for the default layer's effect output, so it becomes the flag with
    // no layer name.
    if (shown.layer == kEffectOutput) {
      shown.effect_output = true;
      shown.layer.clear();
    }
    // The revision is part of the key, so a frame rendered for an older state is never served for
    // a newer one.
    const FrameKey key{state->revision, shown.frame, shown.downsample, ShownKey(shown)};
    FrameBytes png = cache.Find(key);
    if (png == nullptr) {
      try {
        // A cache miss renders on the request's own thread before replying.
        png = std::make_shared<const std::string>(StudioScene::RenderPng(*state, shown));
      } catch (...) {
        // 422 carries the same line the command line would print for this frame.
        return SendMessage(res, 422, "ravelline-render: " + ReportCurrentException().message);
      }
      cache.Keep(key, png);
    }
    if (req.has_param("ahead")) {
      {
        const std::lock_guard lock(watch_mutex);
        // Playback hands over its snapshot and frame, not the scene's latest state, so frames
        // ahead match the revision the page is showing.
        ahead_state = state;
        ahead_from = shown;
        ++ahead_request;
      }
      watch_wake.notify_all();
    }
    res.set_header("X-Revision", std::to_string(state->revision));
    // Replaces the default no-store, so the browser may keep a frame image for an hour.
    res.set_header("Cache-Control", "private, max-age=3600");
    res.set_content(*png, "image/png");
  }

  void Change(const httplib::Request& req, httplib::Response& res) {
    // Parsing without exceptions turns bad JSON into a discarded value, which is_object rejects.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("target") || !body["target"].is_string() || !body.contains("value") ||
        !body["value"].is_string())
      return SendMessage(res, 400, "expected {\"target\": ID, \"value\": VALUE, \"time\": SECONDS}");
    // A missing or non-numeric time means 0 seconds.
    const double time = body.contains("time") && body["time"].is_number() ? body["time"].get<double>() : 0.0;
    // On refusal the state is unchanged, so the cache is left as it was.
    if (const auto refusal = scene.Change(body["target"], body["value"], time)) return SendMessage(res, 422, *refusal);
    cache.KeepOnlyRevision(scene.Current()->revision);
    res.set_content(SceneJson().dump(), kJsonType);
  }

  void Routes() {
    // The library's default shares the port with any other socket of this
    // user that asks (SO_REUSEPORT), so a second studio, or another program,
    // would take a share of the page's requests. The studio's port is its
    // own: only a port left in TIME_WAIT by an earlier run may be taken again.
    server.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Bodies larger than kMaxStudioBody are refused before any handler runs.
    server.set_payload_max_length(kMaxStudioBody);
    // A client that stalls for ten seconds while sending a request is dropped.
    server.set_read_timeout(10);
    server.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"},
         {"X-Frame-Options", "DENY"},
         {"Referrer-Policy", "no-referrer"},
         {"Cache-Control", "no-store"},
         {"Content-Security-Policy", "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'"}});
    server.set_pre_routing_handler([this](const auto& req, auto& res) { return CheckAccess(req, res); });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // Only fills in empty bodies, so a handler's own message, such as a 422 line, is kept.
      if (res.body.empty())
        SendMessage(res, res.status, res.status == 404 ? "not found" : "refused: " + std::to_string(res.status));
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      // An escaping exception gets this one generic line, not the exception's text.
      SendMessage(res, 500, "the studio failed on this request");
    });
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.has_param("token")) {
        // The first load: the token moves into the cookie and out of the address.
        res.set_header("Set-Cookie", TokenCookie(port, token));
        // The 303 back to "/" drops the token from the address bar while the browser keeps the
        // cookie.
        res.set_redirect("/", 303);
        return;
      }
      res.set_content(std::string(StudioPageFile("index.html")), "text/html; charset=utf-8");
    });
    server.Get("/studio.js", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(StudioPageFile("studio.js")), "text/javascript; charset=utf-8");
    });
    server.Get("/studio.css", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(StudioPageFile("studio.css")), "text/css; charset=utf-8");
    });
    server.Get("/api/scene", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(SceneJson().dump(), kJsonType);
    });
    server.Get("/api/frame", [this](const httplib::Request& req, httplib::Response& res) { Frame(req, res); });
    server.Get("/api/revision", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          nlohmann::json{{"revision", scene.Current()->revision}, {"disk_message", scene.disk_message()}}.dump(),
          kJsonType);
    });
    server.Post("/api/save", [this](const httplib::Request& req, httplib::Response& res) {
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      // A missing or non-string name becomes "", which matters only when the demo is saved, since
      // a scene file is written to its own path.
      const std::string name =
          body.is_object() && body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : "";
      try {
        const std::filesystem::path written = scene.Save(name);
        cache.KeepOnlyRevision(scene.Current()->revision);
        res.set_content(nlohmann::json{{"message", "wrote " + written.string()}}.dump(), kJsonType);
      } catch (...) {
        // 409 carries the reason, such as a file changed on disk since it was loaded.
        SendMessage(res, 409, "ravelline-render: " + ReportCurrentException().message);
      }
    });
    server.Post("/api/press", [this](const httplib::Request& req, httplib::Response& res) {
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      if (!body.is_object() || !body.contains("target") || !body["target"].is_string())
        return SendMessage(res, 400, "expected {\"target\": ID}");
      if (const auto refusal = scene.Press(body["target"])) return SendMessage(res, 422, *refusal);
      cache.KeepOnlyRevision(scene.Current()->revision);
      res.set_content(SceneJson().dump(), kJsonType);
    });
    server.Get("/api/rows", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(scene.RowsJson().dump(), kJsonType);
    });
    server.Post("/api/row", [this](const httplib::Request& req, httplib::Response& res) {
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      // nlohmann stores non-negative integers as unsigned, so 3 passes while -1 and 1.5 are
      // refused.
      if (!body.is_object() || !body.contains("row") || !body["row"].is_number_unsigned())
        return SendMessage(res, 400, "expected {\"row\": N}, 0 for the template");
      if (const auto refusal = scene.PreviewRow(body["row"].get<size_t>())) return SendMessage(res, 422, *refusal);
      cache.KeepOnlyRevision(scene.Current()->revision);
      res.set_content(SceneJson().dump(), kJsonType);
    });
    server.Get("/api/render", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(render.Status().dump(), kJsonType);
    });
    server.Post("/api/render", [this](const httplib::Request&, httplib::Response& res) {
      std::error_code ec;
      // The render runs this same program again, found through Linux's /proc link to the running
      // executable.
      const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe", ec);
      try {
        if (ec) throw RenderError("the render: cannot find the tool's own program");
        // Start returns false while a render is running, so only one render runs at a time.
        if (!render.Start(scene.RenderArguments(tool.string())))
          return SendMessage(res, 409, "a render is running already; cancel it first");
      } catch (...) {
        return SendMessage(res, 500, "ravelline-render: " + ReportCurrentException().message);
      }
      res.set_content(render.Status().dump(), kJsonType);
    });
    server.Post("/api/render/cancel", [this](const httplib::Request&, httplib::Response& res) {
      render.Cancel();
      res.set_content(render.Status().dump(), kJsonType);
    });
    server.Post("/api/change", [this](const httplib::Request& req, httplib::Response& res) { Change(req, res); });
  }
};

StudioServer::StudioServer(StudioScene& scene, nlohmann::ordered_json description, const StudioAddress& address,
                           std::string token)
    : impl_(std::make_unique<Impl>(scene, std::move(description), address.host, std::move(token))) {
  // Routes are set before binding so that the socket options apply to the bound socket.
  impl_->Routes();
  // Port 0 asks the system for a free port; bind_to_any_port returns it, or a value not above 0 on
  // failure. A given port only reports success.
  const bool bound = address.port == 0 ? (impl_->port = impl_->server.bind_to_any_port(address.host)) > 0
                                       : impl_->server.bind_to_port(address.host, address.port);
  if (!bound)
    throw InputError("--studio: cannot listen on " + ListenAuthority(address.host, address.port) +
                     (address.port == 0 ? "" : " (is the port in use?)"));
  if (address.port != 0) impl_->port = address.port;
  // Built from the port actually bound, so Host headers naming the chosen port pass CheckAccess.
  impl_->authority = ListenAuthority(address.host, impl_->port);
}

StudioServer::~StudioServer() { Stop(); }

int StudioServer::port() const { return impl_->port; }

void StudioServer::Start() {
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // The demo has no file, so it gets no watcher thread.
  if (impl_->scene.has_file()) impl_->watcher = std::thread([this] { impl_->Watch(); });
  // The render-ahead thread runs even for the demo, since playback needs it in every scene.
  impl_->ahead_thread = std::thread([this] { impl_->RenderAhead(); });
  // Serving before Start returns, so that a Stop right after it finds a
  // server to stop.
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StudioServer::Stop() {
  {
    const std::lock_guard lock(impl_->watch_mutex);
    // Set under the lock so that a thread between its check and its wait cannot miss the wake.
    impl_->stopping = true;
  }
  impl_->watch_wake.notify_all();
  // The watcher and the render-ahead thread are joined before the server stops. A render in
  // progress finishes its current frame first.
  if (impl_->watcher.joinable()) impl_->watcher.join();
  if (impl_->ahead_thread.joinable()) impl_->ahead_thread.join();
  impl_->server.stop();
  // The server thread returns from listen_after_bind once stop() is called, so this join ends.
  if (impl_->thread.joinable()) impl_->thread.join();
}

} // namespace ravelline_render
