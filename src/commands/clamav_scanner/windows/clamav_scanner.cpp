// The signature engine's commands in a build without the engine (no Windows build of libclamav
// is at hand): nothing loads, and every scan answers as before initialization, which the malware
// screen shows as the engine not being available.

#include "commands/clamav_scanner/clamav_scanner.h"

namespace brivantor {

namespace {
constexpr const char* kNoEngine = "Moteur ClamAV non disponible dans cette version";
}

bool signature_engine_built() { return false; }

// No database ships with a build without the engine.
std::string packaged_database_folder() { return {}; }

EngineState::~EngineState() = default;

EngineState& process_engine_state() {
  static auto* state = new EngineState();
  return *state;
}

CancelSource& process_cancel_flag() {
  static CancelSource flag;
  return flag;
}

Answer initialize_clamav(EngineState&, const std::optional<std::string>&, const std::string&) {
  return Answer::fail(ErrorCode::Unsupported, kNoEngine);
}

Answer get_clamav_info(EngineState& state) {
  return Answer::ok(Json{{"version", "Unknown"},
                         {"is_ready", state.usable()},
                         {"signatures_loaded", state.signatures_loaded}});
}

Answer clamav_scan_file(EngineState&, const std::string&) {
  return Answer::fail(ErrorCode::EngineNotReady,
                      "Moteur ClamAV non initialisé. Appelez initialize_clamav d'abord.");
}

Answer clamav_scan_directory(EngineState&, CancelSource&, const SelectionRequest&, EventSink&,
                             std::size_t) {
  return Answer::fail(ErrorCode::EngineNotReady, "Moteur ClamAV non initialisé");
}

Answer cancel_clamav_scan(CancelSource& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

Answer get_signature_set(EngineState&, const DatabaseLocations&) {
  return Answer::fail(ErrorCode::Unsupported, kNoEngine);
}

Answer update_signatures(EngineState&, const DatabaseLocations&, EventSink&, bool) {
  return Answer::fail(ErrorCode::Unsupported, kNoEngine);
}

DatabaseLocations default_database_locations() { return {}; }

void start_background_signature_task(Runtime&) {}

}  // namespace brivantor
