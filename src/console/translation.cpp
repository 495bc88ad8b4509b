#include "console/translation.h"

#include <libintl.h>
#include <locale.h>

#include <cstring>
#include <map>
#include <mutex>

#include "charset/charset.h"
#include "charset/text_encoding.h"
#include "host/text_converter.h"

namespace {

constexpr const char* kDomain = "zel";

// The catalogue is read in UTF-8 whatever the locale: the screen wants CP932 of it, the
// messages the locale's charset. The locale is set before the first look-up, which needs it.
const char* translated(const char* english) {
    static const bool ready = [] {
        locale_charset_name();
        return bind_textdomain_codeset(kDomain, "UTF-8") != nullptr;
    }();
    static_cast<void>(ready);
    return dgettext(kDomain, english);
}

// The language a catalogue's header names ("Language: ja"); empty for no catalogue.
std::string header_language(const char* header) {
    constexpr std::string_view kField = "Language: ";
    for (std::string_view rest = header; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        if (line.substr(0, kField.size()) == kField) return std::string(line.substr(kField.size()));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

}  // namespace

void set_catalogue_directory(const char* directory) {
    bindtextdomain(kDomain, directory);
}

const char* screen_text(const char* english) {
    const char* translation = translated(english);
    if (translation == english) return english;
    // Each translation once, kept for the program's life; the search's thread may draw too.
    static std::mutex guard;
    static std::map<const char*, std::string> shown;
    const std::lock_guard lock(guard);
    auto found = shown.find(translation);
    if (found == shown.end()) {
        std::string cp932 =
            holds_only_shift_jis(translation) ? shift_jis_form(translation) : std::string(english);
        found = shown.emplace(translation, std::move(cp932)).first;
    }
    return found->second.c_str();
}

std::string message_text(const char* english) {
    const char* translation = translated(english);
    if (translation == english) return english;
    static TextConverter to_locale(locale_charset_name(), "UTF-8");
    std::string out;
    return to_locale.convert(translation, out) ? out : std::string(english);
}

std::string system_reason(int error) {
    const std::string language = header_language(translated(""));
    if (!language.empty() && language == header_language(dgettext("libc", "")))
        return std::strerror(error);
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return c_locale ? strerror_l(error, c_locale) : std::strerror(error);
}
