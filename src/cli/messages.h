#pragma once

// The command line's own texts in the user's language: English, or French for a French locale.
// Each language is one table of texts by key (messages.cpp); a text takes its values in order
// where it says "{}". The core's answers keep their own words; machine-read lines
// ("PATH: NAME FOUND") and the column names of tables stay as they are.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::cli {

enum class Language { English, French };

// The locale that names the language of messages: LC_ALL, else LC_MESSAGES, else LANG (the first
// one set and not empty); French when it is a French one ("fr", "fr_FR.UTF-8", "fr_CA"), else
// English ("C", "POSIX", unset, and every other language).
Language language_of_locale(const char* lc_all, const char* lc_messages, const char* lang);

// The language of this process's environment, read once.
Language message_language();

// The text of `key` in `language`, its English form when the language lacks it, the key itself
// when no table has it.
std::string_view message_in(Language language, std::string_view key);

// The text of `key` in the process's language with `values` put in place of its "{}" in order.
std::string message(std::string_view key, std::initializer_list<std::string_view> values = {});
std::string message_in(Language language, std::string_view key,
                       std::initializer_list<std::string_view> values);

// Every key of a language's table, for tests that check each language holds them all.
std::vector<std::string_view> message_keys(Language language);

}  // namespace brivantor::cli
