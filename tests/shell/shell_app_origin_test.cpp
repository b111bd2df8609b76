#include <gtest/gtest.h>

#include "shell/app_origin.h"

namespace brivantor {
namespace {

// The bridge answers, and the window navigates to, only addresses of the app's own page.
TEST(AppOrigin, AcceptsOnlyTheAppPage) {
  struct Case {
    const char* uri;
    bool is_app;
  };
  const Case cases[] = {
      {"app://localhost/index.html", true},
      {"app://localhost/", true},
      {"app://localhost/assets/index-1a2b.js?v=1#top", true},
      {"app://localhost", false},
      {"app://localhost.example.com/index.html", false},
      {"app://localhost:8080/index.html", false},
      {"app://user@localhost/index.html", false},
      {"app://other/index.html", false},
      {"https://localhost/index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.is_app) << c.uri;
}

}  // namespace
}  // namespace brivantor
