#include "shell/page_storage.h"

namespace brivantor {

WebKitWebsiteDataManager* new_page_data_manager() {
  g_autofree char* data = g_build_filename(g_get_user_data_dir(), "brivantor", nullptr);
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), "brivantor", nullptr);
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                  "base-data-directory", data,
                                                  "base-cache-directory", cache, nullptr));
}

}  // namespace brivantor
