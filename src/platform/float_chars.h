#pragma once
// std::from_chars and std::to_chars for float, also where the standard library lacks them (the
// browser build's libc++ 13 has only the integer ones): there the C library parses and fmt writes.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace platform {

// std::from_chars's rules through strtof: no leading space or '+', no hexadecimal ("0x1p3" reads
// as 0), the longest number that starts at `first`; nothing is written to `out` on failure.
inline std::from_chars_result FloatFromCharsC(const char* first, const char* last, float& out) {
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\v' ||
        *first == '\f' || *first == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    out = v;
    return {ptr, std::errc()};
}

inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, out);
#else
    return FloatFromCharsC(first, last, out);
#endif
}

// The shortest text that reads back as `v` (fmt writes large and small values in fixed notation
// where std::to_chars may choose an exponent: 1e8 is "100000000" there, "1e+08" here).
inline std::string FloatToText(float v) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
#else
    return fmt::format("{}", v);
#endif
}

}  // namespace platform
