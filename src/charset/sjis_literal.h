// The "テキスト"_sj literal: program text written in UTF-8, stored in the program as CP932.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "charset/cp932_table.h"

namespace sjis_literal {

// Never defined: reaching one in the conversion stops the compile with its name in the message.
void character_not_in_cp932();
void literal_not_utf8();

struct Character {
    char32_t code;
    std::size_t length;  // bytes of UTF-8
};

constexpr Character decode_utf8(std::string_view text) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || length > text.size()) literal_not_utf8();
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) literal_not_utf8();
        code = code << 6 | (byte(k) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        literal_not_utf8();
    return {code, length};
}

constexpr std::uint16_t cp932_code(char32_t code) {
    if (code < 0x80) return static_cast<std::uint16_t>(code);
    const auto& table = cp932::kMappings;
    const auto found = std::lower_bound(
        table.begin(), table.end(), code,
        [](const cp932::Mapping& mapping, char32_t wanted) { return mapping.unicode < wanted; });
    if (found == table.end() || found->unicode != code) character_not_in_cp932();
    return found->code;
}

// Calls emit(byte) for each CP932 byte of the UTF-8 text.
template <typename Emit>
constexpr void convert(std::string_view text, Emit emit) {
    while (!text.empty()) {
        const Character character = decode_utf8(text);
        const std::uint16_t code = cp932_code(character.code);
        if (code > 0xFF) emit(static_cast<char>(code >> 8));
        emit(static_cast<char>(code & 0xFF));
        text.remove_prefix(character.length);
    }
}

template <char... Utf8>
struct Text {
    static constexpr char utf8[] = {Utf8..., '\0'};
    static constexpr std::size_t length = [] {
        std::size_t count = 0;
        convert({utf8, sizeof...(Utf8)}, [&](char) { ++count; });
        return count;
    }();
    static constexpr std::array<char, length + 1> cp932 = [] {
        std::array<char, length + 1> out{};
        std::size_t k = 0;
        convert({utf8, sizeof...(Utf8)}, [&](char byte) { out[k++] = byte; });
        return out;
    }();
};

}  // namespace sjis_literal

// The literal's characters come as a pack, a GNU form both gcc and clang take: clang 14 crashes
// printing a literal whose class-type argument holds the text, as its diagnostics can.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif

// "表示"_sj is "\x95\x5C\x8E\xA6", NUL-terminated, in static storage.
template <typename Char, Char... Utf8>
consteval const char* operator""_sj() {
    static_assert(std::is_same_v<Char, char>, "_sj takes a plain string literal");
    return sjis_literal::Text<Utf8...>::cp932.data();
}

// "表示"_sjv is the same text as a std::string_view.
template <typename Char, Char... Utf8>
consteval std::string_view operator""_sjv() {
    static_assert(std::is_same_v<Char, char>, "_sjv takes a plain string literal");
    using Text = sjis_literal::Text<Utf8...>;
    return {Text::cp932.data(), Text::length};
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
