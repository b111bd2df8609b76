#include "shell/window_info.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "core/locale_language.h"

namespace brivantor {
namespace {

// The parent in /proc/<pid>/stat: the field after the command name, which may hold spaces and
// parentheses, so it is read after the last ')'.
long parent_of(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 4 > text.size()) return -1;
  // ") S 1234 ..." : state, then the parent.
  const std::string rest = text.substr(close + 4);
  try {
    return std::stol(rest);
  } catch (...) {
    return -1;
  }
}

}  // namespace

void tell_page_system_language(WebKitWebView* view) {
  const std::string language = language_of_environment(g_getenv) == Language::French ? "fr" : "en";
  // The value is one of two fixed words, never text from outside.
  const std::string source = "window.__brivantorSystemLanguage = \"" + language + "\";";
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

Json window_processes() {
  std::multimap<long, long> children;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const std::string name = entry->d_name;
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      children.emplace(parent_of(name), std::stol(name));
    }
    closedir(proc);
  }
  Json pids = Json::array();
  std::vector<long> todo{static_cast<long>(getpid())};
  while (!todo.empty()) {
    const long pid = todo.back();
    todo.pop_back();
    pids.push_back(pid);
    const auto [first, last] = children.equal_range(pid);
    for (auto child = first; child != last; ++child) todo.push_back(child->second);
  }
  return pids;
}

}  // namespace brivantor
