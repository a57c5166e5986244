/*
 * Writes each line to the installed sink, or to stderr; the sink and the seen lines live in
 * function-local statics, created on first use.
 */
#include "platform/sdl/log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform::sdl {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
std::set<std::string>& Seen() {
    static std::set<std::string> seen;
    return seen;
}
}  // namespace

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

void Log(const std::string& line) {
    if (Sink()) {
        Sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void LogOnce(const std::string& line) {
    // Lines count as repeats only when their whole text matches.
    if (Seen().insert(line).second) Log(line);
}

}  // namespace platform::sdl
