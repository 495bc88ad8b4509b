// CP932 characters converted through the tables give the very bytes iconv gives one character
// at a time: every byte pair, into Unicode and into the charsets of Japanese locales.
#include <gtest/gtest.h>

#include <string>

#include "charset/charset.h"
#include "host/text_converter.h"

namespace {

std::string utf32(char32_t code_point) {
    std::string bytes(4, '\0');
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<char>((code_point >> (8 * k)) & 0xFF);
    return bytes;
}

// The character iconv decodes the bytes to, 0 for none (one character must come of them).
char32_t iconv_decoded(unsigned char lead, unsigned char trail) {
    static TextConverter converter("UTF-32LE", "CP932");
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    if (!converter.convert(std::string_view(bytes, trail ? 2 : 1), out) || out.size() != 4)
        return 0;
    char32_t code_point = 0;
    for (int k = 3; k >= 0; --k)
        code_point = (code_point << 8) | static_cast<unsigned char>(out[k]);
    return code_point;
}

TEST(Cp932Conversion, EveryBytePairDecodesAsIconvDecodesIt) {
    int differences = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const auto l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
            if (cp932_to_unicode(l, t) != iconv_decoded(l, t) && ++differences <= 10)
                ADD_FAILURE() << std::hex << lead << " " << trail;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(Cp932Conversion, EveryCharacterInEachCharsetAsIconvConvertsIt) {
    for (const char* charset : {"UTF-8", "EUC-JP", "ANSI_X3.4-1968"}) {
        SCOPED_TRACE(charset);
        const Cp932CharsetTable table(charset);
        TextConverter converter(charset, "UTF-32LE");
        int differences = 0;
        for (int lead = 0; lead < 256; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const auto l = static_cast<unsigned char>(lead);
                const auto t = static_cast<unsigned char>(trail);
                const char32_t code_point = iconv_decoded(l, t);
                std::string expected;
                if (code_point == 0 || !converter.convert(utf32(code_point), expected))
                    expected.clear();
                if (table.text(l, t) != expected && ++differences <= 10)
                    ADD_FAILURE() << std::hex << lead << " " << trail;
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

}  // namespace
