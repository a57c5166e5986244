#pragma once
// The backend's diagnostic lines. They go to stderr until the program routes them elsewhere
// (the Engine's log), and a line marked "once" is written only the first time.
#include <functional>
#include <string>

namespace platform::sdl {

using LogSink = std::function<void(const std::string&)>;

void SetLogSink(LogSink sink);  // empty = stderr
void Log(const std::string& line);
void LogOnce(const std::string& line);  // repeated bad input must not flood the log

}  // namespace platform::sdl
