/*
 * Serves a module by routing the basic suite's acquire and release to registered suite tables, and
 * by running its registration and commands with this host current on the calling thread.
 * Per-thread stacks of command records keep a nested command from overwriting the outer one's
 * records. Renders read the project through ProjectReading and writes go through WriteProject; a
 * turnstile lets a waiting write go before readings that start later.
 */
#include "minihost/host.h"

#include <cstring>

#include "minihost/pixels/thread_pool.h"
#include "minihost/render/host_frame.h"
#include "minihost/render/render_threads.h"
#include "minihost/render/ui_commands.h"
#include "minihost/services/services.h"

namespace minihost {
namespace {

// Set only by HostScope, so a service finds its host without any argument from the module.
thread_local Host* current_host = nullptr;
thread_local const Host* reading_host = nullptr; // whose project this thread reads

SPErr AcquireSuite(const char* name, A_long version, const void** suite) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("AcquireSuite");
  // Enter has already logged and counted the use, so a call with null arguments still counts
  // toward a rule's nth.
  if (suite == nullptr || name == nullptr) return A_Err_PARAMETER;
  *suite = nullptr;
  // Every failure from here leaves *suite null, since it was cleared first.
  if (fault.code != A_Err_NONE) return fault.code;
  if (fault.null_handle) return A_Err_NONE; // "succeeds" without a suite
  if (host.faults().SuiteUnavailable(name, version)) return A_Err_MISSING_SUITE;
  const void* table = host.FindSuite(name, version);
  if (table == nullptr) return A_Err_MISSING_SUITE;
  // Each successful acquisition opens one count under its SuiteKind name, which a ReleaseSuite of
  // the same name and version closes.
  host.accounting().Opened(SuiteKind(name, version));
  *suite = table;
  return A_Err_NONE;
}

SPErr ReleaseSuite(const char* name, A_long version) {
  Host& host = CurrentHost();
  const CallFault fault = host.Enter("ReleaseSuite");
  if (name == nullptr) return ReleaseOutcome(fault, A_Err_PARAMETER);
  // Closed runs before ReleaseOutcome, so a release the plan fails still counts the suite as given
  // back.
  return ReleaseOutcome(fault, host.accounting().Closed(SuiteKind(name, version)) ? A_Err_NONE : A_Err_PARAMETER);
}

A_long IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

void RegisterModuleCallback(Registration* out, const A_u_char* node_name, const A_u_char* match_name,
                            const A_u_char* category, const A_u_char* entry_point, A_long kind, A_long major,
                            A_long minor, A_long reserved_info) {
  auto text = [](const A_u_char* s) { return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : ""; };
  // Counts registrations, while the fields keep only the latest call's values.
  ++out->calls;
  out->node_name = text(node_name);
  out->match_name = text(match_name);
  out->category = text(category);
  out->entry_point = text(entry_point);
  out->kind = kind;
  out->api_major = major;
  out->api_minor = minor;
  out->reserved_info = reserved_info;
}

PF_Err PluginDataCallback(PF_PluginDataPtr inPtr, const A_u_char* name, const A_u_char* match_name,
                          const A_u_char* category, const A_u_char* entry_point, A_long kind, A_long major,
                          A_long minor, A_long reserved_info) {
  RegisterModuleCallback(static_cast<Registration*>(inPtr), name, match_name, category, entry_point, kind, major, minor,
                         reserved_info);
  return PF_Err_NONE;
}

} // namespace

std::string SuiteKind(const std::string& name, A_long version) {
  return "suite " + name + " " + std::to_string(version);
}

Host& CurrentHost() {
  // A service reached on a thread with no HostScope has no host to serve it.
  if (current_host == nullptr) std::abort(); // a service called outside any command
  return *current_host;
}

Host* CurrentHostOrNull() { return current_host; }

ProjectReading::ProjectReading(Host& host) : previous_(reading_host) {
  // A thread already reading this host takes no second shared lock on the same mutex; it only
  // records the nesting.
  if (reading_host != &host) {
    { const std::lock_guard turnstile(host.project_turnstile_); }
    lock_ = std::shared_lock(host.project_mutex_);
  }
  reading_host = &host;
}

ProjectReading::~ProjectReading() { reading_host = previous_; }

std::unique_lock<std::shared_mutex> Host::WriteProject(const char* what) {
  // A pixel callback runs inside somebody's frame (or command): a write from
  // it would wait for the very frame that waits for the callback.
  if (reading_host == this || InsidePoolJob()) {
    accounting_.Violation(std::string(what) + " while a frame renders: the project does not change under a render");
    // The empty lock owns nothing; a caller checks owns_lock before writing, as DeclareParams
    // does.
    return {};
  }
  // The turnstile stays held until the exclusive lock is taken, so readings that start meanwhile
  // queue behind the write.
  const std::lock_guard turnstile(project_turnstile_);
  return std::unique_lock(project_mutex_);
}

HostScope::HostScope(Host& host) : previous_(current_host) { current_host = &host; }
HostScope::~HostScope() { current_host = previous_; }

Host::Host() {
  basic_.AcquireSuite = &AcquireSuite;
  basic_.ReleaseSuite = &ReleaseSuite;
  basic_.IsEqual = &IsEqual;
  RegisterCoreServices(*this);
  RegisterTextServices(*this);
  RegisterPixelServices(*this);
  RegisterStreamServices(*this);
  RegisterRenderServices(*this);
  // Comes after the Register calls, so any in_data preparers they add already shape the
  // constructing thread's first records.
  PrepareCommandRecords();
}

Host::~Host() = default;

void Host::AttachModule(std::unique_ptr<Module> module) {
  module_ = std::move(module);
  // Cleared first, so a module without a registration entry leaves a registration with calls 0.
  registration_ = Registration{};
  if (module_->registration_entry() != nullptr) {
    // The entry may acquire suites through basic_, and AcquireSuite needs a current host.
    HostScope scope(*this);
    module_->registration_entry()(&registration_, &PluginDataCallback, &basic_, "minihost", "1.0");
  }
}

void Host::LoadModule(const std::string& path) { AttachModule(Module::Load(path)); }

Host::CommandRecords& Host::Records() {
  std::lock_guard lock(records_mutex_);
  // The returned set stays in place after the lock is released: each set is its own allocation,
  // and unordered_map keeps references to its values across rehashing.
  auto& stack = records_[std::this_thread::get_id()].stack;
  // The bottom set is made on a thread's first use and is reused by every top-level command on
  // that thread.
  if (stack.empty()) stack.push_back(std::make_unique<CommandRecords>());
  return *stack.back();
}

NestedCommandRecords::NestedCommandRecords(Host& host) : host_(host) {
  std::lock_guard lock(host.records_mutex_);
  Host::ThreadRecords& records = host.records_[std::this_thread::get_id()];
  // Outside any command the bottom set serves, so nothing is pushed or popped.
  if (records.commands_in_flight == 0) return;
  records.stack.push_back(std::make_unique<Host::CommandRecords>());
  pushed_ = true;
}

NestedCommandRecords::~NestedCommandRecords() {
  if (!pushed_) return;
  std::lock_guard lock(host_.records_mutex_);
  host_.records_[std::this_thread::get_id()].stack.pop_back();
}

PF_ProgPtr Host::effect_ref() { return reinterpret_cast<PF_ProgPtr>(CurrentTarget(*this).effect); }

void Host::PrepareCommandRecords() {
  CommandRecords& records = Records();
  PF_InData& in_data = records.in_data;
  in_data = PF_InData{};
  records.out_data = PF_OutData{};
  records.alert.reset();
  in_data.utils = &utils_;
  in_data.quality = PF_Quality_HI;
  in_data.version = PF_SpecVersion{13, 28};
  in_data.appl_id = appl_id;
  const HostTarget target = CurrentTarget(*this);
  in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(target.effect);
  // During DeclareParams this is 1, since params was just reset to the input layer.
  in_data.num_params = target.effect != nullptr ? A_long(target.effect->params.size()) : 0;
  in_data.time_step = 1;
  in_data.local_time_step = 1;
  in_data.time_scale = 1;
  in_data.downsample_x = PF_RationalScale{1, 1};
  in_data.downsample_y = PF_RationalScale{1, 1};
  in_data.pixel_aspect_ratio = PF_RationalScale{1, 1};
  in_data.pica_basicP = &basic_;
  for (auto& prepare : in_data_preparers_) prepare(*this, in_data);
}

PF_Err Host::SendCommand(PF_Cmd cmd, PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  // Without a loaded entry point the command fails before any record or count is touched.
  if (module_ == nullptr || module_->main() == nullptr) return PF_Err_INVALID_CALLBACK;
  HostScope scope(*this);
  CommandRecords& records = Records();
  const auto in_flight = [this](int change) {
    std::lock_guard lock(records_mutex_);
    records_[std::this_thread::get_id()].commands_in_flight += change;
  };
  in_flight(+1);
  // Lowers the in-flight count when main returns or throws, so later NestedCommandRecords on this
  // thread stop pushing.
  struct Leave {
    decltype(in_flight)& f;
    ~Leave() { f(-1); }
  } leave{in_flight};
  // The module's in_data and out_data pointers stay valid for the whole call, because a nested
  // command gets its own pushed set instead of resetting this one.
  return module_->main()(cmd, &records.in_data, &records.out_data, params, output, extra);
}

PF_Err Host::GlobalSetup() {
  PrepareCommandRecords();
  return SendCommand(PF_Cmd_GLOBAL_SETUP);
}

PF_Err Host::DeclareParams() {
  EffectInstance* instance = CurrentTarget(*this).effect;
  if (instance == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  auto& params = instance->params;
  {
    // The project is written in two short locked sections and left unlocked while the module runs,
    // since its own writes during the set-up call WriteProject on the same mutex.
    const auto writing = WriteProject("the parameter set-up");
    if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
    // One default parameter at index 0, the input layer, ahead of whatever the module declares.
    params.assign(1, EffectParam{});
    params[0].def.param_type = PF_Param_LAYER;
  }
  PrepareCommandRecords();
  const PF_Err err = SendCommand(PF_Cmd_PARAMS_SETUP);
  if (err != PF_Err_NONE) return err;
  const auto writing = WriteProject("the parameter set-up");
  if (!writing.owns_lock()) return PF_Err_BAD_CALLBACK_PARAM;
  for (EffectParam& param : params) param.ui_flags = param.def.ui_flags; // the declared state is the first
  return PF_Err_NONE;
}

PF_Err Host::ParamsSetup() {
  const PF_Err err = DeclareParams();
  if (err != PF_Err_NONE) return err;
  return UpdateParamsUI();
}

std::string Host::ReturnMessage() {
  const PF_OutData& out = out_data();
  // strnlen stops at the buffer's end, so a message filling return_msg without a terminator is
  // read no further.
  return std::string(out.return_msg, strnlen(out.return_msg, sizeof(out.return_msg)));
}

std::optional<HostAlert> Host::Alert() { return Records().alert; }

void Host::RaiseAlert(HostAlert alert) {
  CommandRecords& records = Records();
  if (!records.alert) records.alert = std::move(alert);
}

PF_Err Host::UpdateParamsUI() { return SendUpdateParamsUI(*this); }

PF_Err Host::PressButton(PF_ParamIndex index) { return SendUserChangedParam(*this, index); }

PF_Err Host::SetParam(PF_ParamIndex index, std::vector<double> value) {
  return SetParamValue(*this, index, std::move(value));
}

PF_Err Host::About(std::string* text) {
  PrepareCommandRecords();
  const PF_Err err = SendCommand(PF_Cmd_ABOUT);
  if (text != nullptr) *text = ReturnMessage();
  return err;
}

CallFault Host::Enter(const char* call) {
  NoteRenderProgress();
  // Every call is logged before the fault plan decides, so a failed call appears in the log too.
  call_log_.Record(call);
  return faults_.OnCall(call);
}

std::string Host::SuiteOfTable(const std::type_info& table) const {
  auto it = suite_types_.find(std::type_index(table));
  // Since SuiteTable uses emplace, a table type registered for two suites keeps the first suite's
  // name.
  return it == suite_types_.end() ? std::string("an unknown suite") : it->second;
}

void RecordUnservedSlotCall(const std::type_info& table, std::size_t slot) {
  Host* host = CurrentHostOrNull();
  if (host == nullptr) return;
  host->accounting().Violation("call through slot " + std::to_string(slot) + " of " + host->SuiteOfTable(table) +
                               ", which the host does not serve");
}

const void* Host::FindSuite(const std::string& name, A_long version) const {
  auto it = suites_.find({name, version});
  return it == suites_.end() ? nullptr : it->second.get();
}

long Host::SuitesOutstanding() const {
  long total = 0;
  for (const auto& [key, table] : suites_) total += accounting_.Outstanding(SuiteKind(key.first, key.second));
  return total;
}

long Host::SuiteAcquisitions(const std::string& name, A_long version) const {
  return accounting_.TotalOpened(SuiteKind(name, version));
}

} // namespace minihost
