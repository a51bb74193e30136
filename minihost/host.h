// The stand-in host: loads a module as a compositing host does, keeps a
// project, serves every call the module makes, and counts every handle.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "minihost/accounting.h"
#include "minihost/call_log.h"
#include "minihost/fault_plan.h"
#include "minihost/module.h"
#include "minihost/pixels/world_buffer.h"
#include "minihost/project.h"
#include "minihost/unserved_slots.h"
#include "pluginapi.h"

namespace minihost {

// How the accounting names a suite: "suite <name> <version>".
std::string SuiteKind(const std::string& name, A_long version);

// A call the host refused for a reason its user can act on, told as a real
// host tells its user in an alert (the module hears only the error code):
// the call, the effect parameter it concerned (0: none) and the host's words.
struct HostAlert {
  std::string call;
  PF_ParamIndex param = 0;
  std::string text;
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- the module
  // Loads a module file and registers it (see Module::Load). Throws on failure.
  void LoadModule(const std::string& path);
  // Uses entry points linked into this process (tests of effect internals).
  void AttachModule(std::unique_ptr<Module> module);
  const Module* module() const { return module_.get(); }
  const Registration& registration() const { return registration_; }

  // ---- commands. Each prepares fresh in_data/out_data records, makes this host
  // the current one on the calling thread, and sends the command.
  //
  // As in a real host, render commands may come from several threads at once
  // (each thread has its own command records and host frame, and the project
  // stays as it is while a frame renders: see ProjectReading), while the
  // commands that change the project (parameter set-up, UI updates, changed
  // parameters) come from one thread at a time.
  PF_Err SendCommand(PF_Cmd cmd, PF_ParamDef* params[] = nullptr, PF_LayerDef* output = nullptr, void* extra = nullptr);
  PF_Err GlobalSetup();
  // Collects the parameter definitions into the project's effect instance
  // (DeclareParams), then sends the first UI update.
  PF_Err ParamsSetup();
  // The parameter set-up command alone, into a list that holds only the host's
  // input layer; on success every parameter takes its declared UI flags.
  PF_Err DeclareParams();
  PF_Err About(std::string* text);
  // The user's work with the controls (minihost/render/ui_commands.h): a UI
  // update at the host's frame, a button press (PF_Cmd_USER_CHANGED_PARAM), and
  // a parameter set to a value (reported to a supervised parameter, then a UI
  // update). ParamsSetup ends with one UI update.
  PF_Err UpdateParamsUI();
  PF_Err PressButton(PF_ParamIndex index);
  PF_Err SetParam(PF_ParamIndex index, std::vector<double> value);

  // The records of the calling thread's latest (or next, for direct calls)
  // command. A command the host sends while the thread is inside another
  // (a render of a layer upstream of an effect, or of a precomposition, that
  // the module asked for) gets records of its own (NestedCommandRecords), so
  // the outer command's stay as the module holds them.
  PF_InData& in_data() { return Records().in_data; }
  PF_OutData& out_data() { return Records().out_data; }
  // out_data's return_msg as a string (the calling thread's latest command's
  // message).
  std::string ReturnMessage();
  // The first alert the host raised during the calling thread's latest
  // command, if any (as its return message, the command's own: a nested
  // command's alerts stay with it).
  std::optional<HostAlert> Alert();
  // A service raises an alert for the command it serves; a later one in the
  // same command does not replace it.
  void RaiseAlert(HostAlert alert);
  // Resets the calling thread's in_data/out_data to what a command at the
  // current time receives.
  // Services that add time or frame fields hook in through in_data_preparers.
  void PrepareCommandRecords();
  std::vector<std::function<void(Host&, PF_InData&)>>& in_data_preparers() { return in_data_preparers_; }

  // ---- the project, accounting, faults, call log
  Project& project() { return project_; }
  const Project& project() const { return project_; }
  // A module's write into the project (a stream value, a flag, a parameter's
  // UI state) holds the project while it writes, and so waits for the frames
  // being rendered (ProjectReading). On a thread that is rendering a frame the
  // write is refused: the lock comes back empty and a violation is recorded,
  // since the project does not change under a render. `what` names the write.
  std::unique_lock<std::shared_mutex> WriteProject(const char* what);
  Accounting& accounting() { return accounting_; }
  FaultPlan& faults() { return faults_; }
  CallLog& call_log() { return call_log_; }
  A_long appl_id = PF_APPL_ID_AFTER_EFFECTS;
  // Threads of the host's pixel services, the calling thread included; 0 for
  // one per core. Read when the pixel services first run.
  int pixel_threads = 0;
  // The most pixels one world may have, the host's own frames and a module's
  // worlds alike (never more than kMaxWorldPixels): a larger one is refused,
  // as when a real host's memory runs out (FrameError for a frame, an
  // out-of-memory error for a module's world).
  std::int64_t max_world_pixels = kMaxWorldPixels;
  // How long a render thread that another one waits for may go without
  // progress before the wait ends as a hang (minihost/render/render_threads.h).
  std::chrono::milliseconds hang_timeout{30000};

  // Every service calls this first: it logs the call, counts it, and reports
  // an injected fault.
  CallFault Enter(const char* call);

  // ---- suites served to the module, by (name, version). A pair that was never
  // registered is refused. A new table has an unserved-slot function in every
  // slot (minihost/unserved_slots.h); services fill in the functions they serve.
  template <typename Table>
  Table& SuiteTable(const std::string& name, A_long version) {
    auto key = std::make_pair(name, version);
    auto it = suites_.find(key);
    if (it == suites_.end()) {
      auto table = std::make_shared<Table>();
      FillUnservedSlots(table.get());
      it = suites_.emplace(key, std::shared_ptr<void>(table)).first;
      suite_types_.emplace(std::type_index(typeid(Table)), SuiteKind(name, version));
    }
    return *static_cast<Table*>(it->second.get());
  }
  // The suite whose table has type `table`, as "suite <name> <version>".
  std::string SuiteOfTable(const std::type_info& table) const;
  const void* FindSuite(const std::string& name, A_long version) const;
  SPBasicSuite* basic_suite() { return &basic_; }
  PF_UtilCallbacks& utils() { return utils_; }
  // The effect_ref of the calling thread's target instance (minihost/render/host_frame.h).
  PF_ProgPtr effect_ref();
  // Suites acquired and not yet released, over all pairs.
  long SuitesOutstanding() const;
  long SuiteAcquisitions(const std::string& name, A_long version) const;

  // Per-host state of a service, created on first use.
  template <typename T>
  T& State() {
    std::lock_guard lock(state_mutex_);
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(std::make_shared<T>(*this));
    return *static_cast<T*>(slot.get());
  }

 private:
  std::unique_ptr<Module> module_;
  Registration registration_;
  Project project_;
  Accounting accounting_;
  FaultPlan faults_;
  CallLog call_log_;
  SPBasicSuite basic_{};
  PF_UtilCallbacks utils_{};
  struct CommandRecords {
    PF_InData in_data{};
    PF_OutData out_data{};
    std::optional<HostAlert> alert;
  };
  CommandRecords& Records();
  friend class NestedCommandRecords;
  std::mutex records_mutex_;
  // Per thread: the record sets, innermost last, and how many commands the
  // thread is inside.
  struct ThreadRecords {
    std::vector<std::unique_ptr<CommandRecords>> stack;
    int commands_in_flight = 0;
  };
  std::unordered_map<std::thread::id, ThreadRecords> records_;
  std::shared_mutex project_mutex_;
  // A write waiting for the project holds this turnstile, which a new
  // reading passes on its way in: the write goes next, before frames that
  // start after it asked.
  std::mutex project_turnstile_;
  friend class ProjectReading;
  std::map<std::pair<std::string, A_long>, std::shared_ptr<void>> suites_;
  std::unordered_map<std::type_index, std::string> suite_types_;
  std::vector<std::function<void(Host&, PF_InData&)>> in_data_preparers_;
  std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
};

// Fresh command records for a scope when the calling thread is inside a
// command already; nothing otherwise.
class NestedCommandRecords {
 public:
  explicit NestedCommandRecords(Host& host);
  ~NestedCommandRecords();
  NestedCommandRecords(const NestedCommandRecords&) = delete;
  NestedCommandRecords& operator=(const NestedCommandRecords&) = delete;

 private:
  Host& host_;
  bool pushed_ = false;
};

// The host serving the calling thread's current command.
Host& CurrentHost();
Host* CurrentHostOrNull();

// Holds the project of `host` unchanged for a scope on this thread: a frame's
// render reads it from start to end while other threads may render too. A
// second reading of the same host on the same thread adds nothing.
class ProjectReading {
 public:
  explicit ProjectReading(Host& host);
  ~ProjectReading();
  ProjectReading(const ProjectReading&) = delete;
  ProjectReading& operator=(const ProjectReading&) = delete;

 private:
  std::shared_lock<std::shared_mutex> lock_;
  const Host* previous_;
};

// Makes `host` the current host of this thread for a scope.
class HostScope {
 public:
  explicit HostScope(Host& host);
  ~HostScope();
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  Host* previous_;
};

} // namespace minihost
