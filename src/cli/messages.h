#pragma once

// The command line's own texts in the user's language: English, or French for a French locale.
// Each language is one table of texts by key (messages.cpp); a text takes its values in order
// where it says "{}". The core's answers keep their own words; machine-read lines
// ("PATH: NAME FOUND") and the column names of tables stay as they are. A failure is said from
// its code ("error.<code name>"), with the values its text names in the places of "{}".

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_code.h"
#include "core/locale_language.h"

namespace brivantor::cli {

// The language of this process's environment (core/locale_language.h), read once.
Language message_language();

// The text of `key` in `language`, its English form when the language lacks it, the key itself
// when no table has it.
std::string_view message_in(Language language, std::string_view key);

// The text of `key` in the process's language with `values` put in place of its "{}" in order.
std::string message(std::string_view key, std::initializer_list<std::string_view> values = {});
std::string message_in(Language language, std::string_view key,
                       std::initializer_list<std::string_view> values);

// A failure in `language`: the text of its code with `details` in its places, or `own_text` (the
// command's words) when the code has no text or `details` do not fill it.
std::string failure_in(Language language, ErrorCode code, const std::vector<std::string>& details,
                       std::string_view own_text);

// Every key of a language's table, for tests that check each language holds them all.
std::vector<std::string_view> message_keys(Language language);

}  // namespace brivantor::cli
