#pragma once

#include <webkit2/webkit2.h>

namespace brivantor {

// A data manager that keeps the page's storage under "brivantor" in the XDG data home
// ($XDG_DATA_HOME, else ~/.local/share) and its caches in the XDG cache home ($XDG_CACHE_HOME,
// else ~/.cache), so the page's settings survive restarts.
WebKitWebsiteDataManager* new_page_data_manager();

}  // namespace brivantor
