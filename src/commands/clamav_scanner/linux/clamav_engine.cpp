#include "commands/clamav_scanner/clamav_engine.h"

#include <clamav.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <variant>

#include "commands/clamav_scanner/detection_kind.h"
#include "commands/clamav_scanner/scan_record.h"
#include "platform/checked_folder.h"
#include "platform/file_version.h"
#include "platform/folder_listing.h"

namespace brivantor {
namespace {

constexpr std::uint64_t kMebibyte = 1'048'576;
// A real set is a handful of files; each is held open while the engine loads.
constexpr std::size_t kMostSignatureFiles = 256;

std::atomic<std::uint64_t> handed_to_library{0};

std::int64_t wall_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint32_t flag_if(bool on, std::uint32_t bits) { return on ? bits : 0; }

void free_engine(EngineState& state) {
  if (state.engine != nullptr) cl_engine_free(state.engine);
  state.engine = nullptr;
  state.ready = false;
  state.fingerprint.clear();
  state.in_use.reset();
}

// The library writes its own warnings and errors to the console; every failure that matters
// reaches the caller as a result code instead.
void drop_library_message(enum cl_msg, const char*, const char*, void*) {}

}  // namespace

cl_scan_options library_scan_options(const ScanSettings& settings) {
  cl_scan_options options{};
  options.general = flag_if(settings.heuristic_alerts, CL_SCAN_GENERAL_HEURISTICS);
  options.parse = flag_if(settings.parse_archive, CL_SCAN_PARSE_ARCHIVE) |
                  flag_if(settings.parse_pdf, CL_SCAN_PARSE_PDF) |
                  flag_if(settings.parse_mail, CL_SCAN_PARSE_MAIL) |
                  flag_if(settings.parse_ole2, CL_SCAN_PARSE_OLE2) |
                  flag_if(settings.parse_html, CL_SCAN_PARSE_HTML) |
                  flag_if(settings.parse_pe, CL_SCAN_PARSE_PE);
  options.heuristic =
      flag_if(settings.heuristic_alerts, CL_SCAN_HEURISTIC_BROKEN | CL_SCAN_HEURISTIC_MACROS |
                                             CL_SCAN_HEURISTIC_ENCRYPTED_ARCHIVE |
                                             CL_SCAN_HEURISTIC_ENCRYPTED_DOC);
  options.mail = 0;
  options.dev = 0;
  return options;
}

Json to_json(const ClamScanResult& result) {
  Json record{{"path", result.path},
              {"is_infected", result.is_infected},
              {"virus_name", result.virus_name ? Json(*result.virus_name) : Json(nullptr)},
              {"scan_time_ms", result.scan_time_ms},
              {"error", result.error ? Json(*result.error) : Json(nullptr)}};
  if (result.error) record["error_code"] = error_code_name(result.error_code);
  if (!result.error_details.empty()) record["error_details"] = result.error_details;
  if (result.allowed) record["allowed"] = true;
  if (result.is_infected && result.virus_name && is_doubtful_detection(*result.virus_name)) {
    record["doubtful"] = true;
  }
  if (result.is_infected && result.scanned) {
    record["scanned"] = Json{{"device", result.scanned->identity.device},
                             {"inode", result.scanned->identity.inode},
                             {"size", result.scanned->size},
                             {"modified_ns", result.scanned->modified_ns}};
  }
  if (result.package) record["package"] = *result.package;
  return record;
}

EngineState::~EngineState() { free_engine(*this); }

Expected<ReadLock> lock_for_reading(EngineState& state) {
  try {
    return ReadLock(state.lock);
  } catch (const std::system_error& failure) {
    return Expected<ReadLock>::failure(std::string("Lock error: ") + failure.what());
  }
}

Expected<WriteLock> lock_for_writing(EngineState& state) {
  try {
    return WriteLock(state.lock);
  } catch (const std::system_error& failure) {
    return Expected<WriteLock>::failure(std::string("Lock error: ") + failure.what());
  }
}

std::string library_code_text(int code) {
  const char* text = cl_strerror(static_cast<cl_error_t>(code));
  if (text == nullptr || text[0] == '\0') return "Erreur inconnue (" + std::to_string(code) + ")";
  return text;
}

std::optional<std::string> nul_character_description(const std::string& text) {
  const auto position = text.find('\0');
  if (position == std::string::npos) return std::nullopt;
  return "nul byte found in provided data at position: " + std::to_string(position);
}

Status load_engine(EngineState& state, const std::string& database_folder) {
  if (state.ready) return {};

  cl_set_clcb_msg(drop_library_message);
  if (const int code = cl_init(CL_INIT_DEFAULT); code != CL_SUCCESS) {
    return Status::failure(ErrorCode::SignaturesFailed, "Échec cl_init: " + library_code_text(code),
                           {library_code_text(code)});
  }
  state.engine = cl_engine_new();
  if (state.engine == nullptr) {
    return Status::failure(ErrorCode::SignaturesFailed, "Échec de création du moteur ClamAV",
                           {library_code_text(CL_EMEM)});
  }

  if (auto nul = nul_character_description(database_folder)) {
    free_engine(state);
    return Status::failure(ErrorCode::SignaturesFailed, "Chemin invalide: " + *nul, {*nul});
  }
  // The engine opens every file of the folder by name, a FIFO too (and would wait on it for
  // ever): it is given a view holding only the folder's regular files.
  auto view = platform::CheckedFolderView::open(database_folder, kMostSignatureFiles);
  if (!view) {
    free_engine(state);
    return Status::failure(ErrorCode::SignaturesFailed,
                           "Échec chargement signatures: " + view.error(), {view.error()});
  }
  unsigned int count = 0;
  if (const int code = cl_load(view->path().c_str(), state.engine, &count, CL_DB_STDOPT);
      code != CL_SUCCESS) {
    free_engine(state);
    return Status::failure(ErrorCode::SignaturesFailed,
                           "Échec chargement signatures: " + library_code_text(code),
                           {library_code_text(code)});
  }
  state.signatures_loaded = count;
  if (const int code = cl_engine_compile(state.engine); code != CL_SUCCESS) {
    free_engine(state);
    return Status::failure(ErrorCode::SignaturesFailed,
                           "Échec compilation moteur: " + library_code_text(code),
                           {library_code_text(code)});
  }
  state.fingerprint = signature_fingerprint(database_folder, state.engine, count);
  state.ready = true;
  return {};
}

void unload_engine(EngineState& state) {
  free_engine(state);
  state.signatures_loaded = 0;
}

namespace {

class Timed {
 public:
  explicit Timed(const std::string& path) { result.path = escape_path(path); }
  ClamScanResult finish() {
    result.scan_time_ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started_)
                                       .count());
    return result;
  }
  void take_code(int code, const char* virus_name) {
    if (code == CL_VIRUS) {
      result.is_infected = true;
      result.virus_name = virus_name != nullptr ? std::string(virus_name) : std::string("Unknown");
    } else if (code != CL_CLEAN) {
      result.error = library_code_text(code);
      result.error_code =
          code == CL_EACCES || code == CL_EOPEN ? ErrorCode::Unreadable : ErrorCode::Failed;
    }
  }
  ClamScanResult result;

 private:
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

ClamScanResult scan_descriptor(Timed& timed, const EngineState& state,
                               const platform::OpenedFile& file, const std::string& path,
                               const ScanSettings& settings, ScanRecord* verdicts,
                               std::int64_t opened_at) {
  ClamScanResult& result = timed.result;
  result.scanned = file.version();
  if (file.version().size > settings.largest_file) {
    result.error =
        "Fichier trop volumineux (> " + std::to_string(settings.largest_file / kMebibyte) + " MB)";
    result.error_code = ErrorCode::TooLarge;
    result.error_details = {std::to_string(settings.largest_file / kMebibyte)};
    return timed.finish();
  }
  if (verdicts != nullptr && verdicts->known_clean(path, file.version())) return timed.finish();

  // The descriptor is what gets scanned, so the verdict belongs to the version read from it,
  // whatever the path points at by now.
  handed_to_library.fetch_add(1, std::memory_order_relaxed);
  const char* virus_name = nullptr;
  unsigned long scanned = 0;
  cl_scan_options options = library_scan_options(settings);
  const int code = cl_scandesc_callback(file.descriptor(), path.c_str(), &virus_name, &scanned,
                                        state.engine, &options, nullptr);
  timed.take_code(code, virus_name);
  if (code == CL_CLEAN && verdicts != nullptr && file.unchanged()) {
    verdicts->add_clean(path, file.version(), opened_at);
  }
  return timed.finish();
}

}  // namespace

ClamScanResult scan_opened_file(const EngineState& state, const platform::OpenedFile& file,
                                const std::string& path, const ScanSettings& settings,
                                ScanRecord* verdicts) {
  Timed timed(path);
  if (!state.usable()) {
    timed.result.error = "Moteur ClamAV non initialisé";
    timed.result.error_code = ErrorCode::EngineNotReady;
    return timed.finish();
  }
  // Opened before this call: only a verdict on a file settled since before then is recorded.
  const std::int64_t opened_at = wall_clock_ns() - kSettledNanoseconds;
  return scan_descriptor(timed, state, file, path, settings, verdicts, opened_at);
}

ClamScanResult scan_one_file(const EngineState& state, const std::string& path,
                             const ScanSettings& settings, ScanRecord* verdicts) {
  Timed timed(path);
  ClamScanResult& result = timed.result;
  if (!state.usable()) {
    result.error = "Moteur ClamAV non initialisé";
    result.error_code = ErrorCode::EngineNotReady;
    return timed.finish();
  }
  const std::int64_t opened_at = wall_clock_ns();
  auto opened = platform::open_regular_file(path);
  if (const auto* refusal = std::get_if<platform::OpenRefusal>(&opened)) {
    switch (*refusal) {
      case platform::OpenRefusal::Missing:  // a path holding a NUL names nothing on disk
        result.error = "Fichier non trouvé";
        result.error_code = ErrorCode::NotFound;
        break;
      case platform::OpenRefusal::Folder: {
        // The library words its own refusal of a folder.
        const char* virus_name = nullptr;
        unsigned long scanned = 0;
        cl_scan_options options = library_scan_options(settings);
        timed.take_code(cl_scanfile(path.c_str(), &virus_name, &scanned, state.engine, &options),
                        virus_name);
        break;
      }
      // Opening a FIFO would block until some other process writes to it, and a device may
      // never end: only regular files are handed over.
      case platform::OpenRefusal::Denied:
        result.error = library_code_text(CL_EACCES);
        result.error_code = ErrorCode::Unreadable;
        break;
      case platform::OpenRefusal::NotRegular:
      case platform::OpenRefusal::Unreadable:
        result.error = library_code_text(CL_EOPEN);
        result.error_code = ErrorCode::Unreadable;
        break;
    }
    return timed.finish();
  }
  return scan_descriptor(timed, state, std::get<platform::OpenedFile>(opened), path, settings,
                         verdicts, opened_at);
}

ClamScanResult scan_content(const EngineState& state, std::string_view content,
                            const std::string& name, const ScanSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  ClamScanResult result;
  result.path = escape_path(name);
  if (!state.usable()) {
    result.error = "Moteur ClamAV non initialisé";
    result.error_code = ErrorCode::EngineNotReady;
  } else if (content.size() > settings.largest_file) {
    result.error =
        "Fichier trop volumineux (> " + std::to_string(settings.largest_file / kMebibyte) + " MB)";
    result.error_code = ErrorCode::TooLarge;
    result.error_details = {std::to_string(settings.largest_file / kMebibyte)};
  } else if (cl_fmap_t* map = cl_fmap_open_memory(content.data(), content.size())) {
    const char* virus_name = nullptr;
    unsigned long scanned = 0;
    cl_scan_options options = library_scan_options(settings);
    const int code = cl_scanmap_callback(map, name.c_str(), &virus_name, &scanned, state.engine,
                                         &options, nullptr);
    cl_fmap_close(map);
    if (code == CL_VIRUS) {
      result.is_infected = true;
      result.virus_name = virus_name != nullptr ? std::string(virus_name) : std::string("Unknown");
    } else if (code != CL_CLEAN) {
      result.error = library_code_text(code);
    }
  } else {
    result.error = library_code_text(CL_EMEM);
  }
  result.scan_time_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  return result;
}

std::uint64_t files_handed_to_library() { return handed_to_library.load(); }

}  // namespace brivantor
