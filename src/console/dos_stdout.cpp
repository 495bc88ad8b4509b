#include "console/dos_stdout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "charset/charset.h"
#include "charset/visible_controls.h"
#include "console/dos_sys.h"
#include "host/standard_streams.h"

int dos_printf(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    std::string text(small, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof small));
    if (static_cast<std::size_t>(length) >= sizeof small) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    // A locale that cannot hold the text gets the Shift-JIS bytes, not a text with holes.
    std::string shown;
    const std::string& out = cp932_to_locale(text, shown) ? shown : text;
    // Out at once: a message must not wait in a buffer that a signal ending the run would lose.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return -1;
    return length;
}

int dos_puts(const char* line, TextEncoding encoding) {
    std::string shown;
    if (standard_output_is_terminal()) {
        shown = with_visible_controls(line, encoding);
        line = shown.c_str();
    }
    if (std::fputs(line, stdout) == EOF || std::fputc('\n', stdout) == EOF) return EOF;
    return 0;
}
