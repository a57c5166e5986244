#pragma once
// std::from_chars and std::to_chars for float, also where the standard library lacks them (the
// browser build's libc++ 13 has only the integer ones): there the C library parses and fmt writes.
#include <charconv>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>
#endif

namespace platform {

// As std::from_chars: no leading space or '+', the longest number that starts at `first`.
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& out) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, out);
#else
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    out = v;
    return {ptr, std::errc()};
#endif
}

// The shortest text that reads back as `v`.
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
