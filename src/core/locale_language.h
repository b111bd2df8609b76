#pragma once

// The language people are spoken to in, from the locale variables, one rule for the window, the
// command line and the notifications.

namespace brivantor {

enum class Language { English, French };

// gettext's order: LANGUAGE (a colon list; its first entry naming a language we speak), then
// the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty. French when the chosen value
// names French ("fr", "fr_FR.UTF-8", "fr_CA"); English for anything else, "C" and "POSIX" too.
Language language_of_locale(const char* language, const char* lc_all, const char* lc_messages,
                            const char* lang);

// The rule above over the variables `read` gives (std::getenv, g_getenv), so that each caller
// reads its environment its own way and none repeats the names.
template <typename Read>
Language language_of_environment(Read read) {
  return language_of_locale(read("LANGUAGE"), read("LC_ALL"), read("LC_MESSAGES"), read("LANG"));
}

}  // namespace brivantor
