#include "shell/app_scheme.h"

#include <string>
#include <string_view>

#include "shell/app_origin.h"
#include "shell/page_files.h"

namespace brivantor {
namespace {

// Only the app itself may supply scripts, styles and data; nothing is fetched from elsewhere.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self' app:; script-src 'self' app:; style-src 'self' 'unsafe-inline' app:; "
    "img-src 'self' data: app:; connect-src 'self' app:; object-src 'none'; base-uri 'none'; "
    "frame-ancestors 'none'";

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
             std::string_view mime_type) {
  auto* kept = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      kept);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  const std::string content_type(mime_type);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

  // The header set replaces what set_content_type recorded, so it names the type again: with
  // nosniff, a style sheet without its type is refused.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers

  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const PageFile* file =
      uri != nullptr && is_app_uri(uri) && path != nullptr ? find_page_file(path) : nullptr;
  if (file == nullptr) {
    respond(request, 404, "Not Found", "Not found", "text/plain");
    return;
  }
  std::optional<std::string> raw = decompress(*file);
  if (!raw) {
    respond(request, 500, "Internal Server Error", "Damaged page file", "text/plain");
    return;
  }
  respond(request, 200, "OK", std::move(*raw), file->mime_type);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
}

}  // namespace brivantor
