#pragma once
// Colour markup of labels ("<color=#rrggbb[aa]>..</color>") and the line layout of a label.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::sdl {

struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

// Splits the text into runs of one colour; text outside any tag takes `base`. Tags nest.
// A malformed tag or an unmatched "</color>" is kept as literal text, so a bad label still
// reads; `malformed` (when given) is set true in that case.
std::vector<TextRun> ParseColorMarkup(std::string_view text, Color base, bool* malformed = nullptr);

// The text as a reader sees it (tags removed).
std::string StripColorMarkup(std::string_view text, Color base);

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
};

// Breaks runs into lines: at '\n' always, and between words when a line would be wider than
// maxWidth (maxWidth <= 0: no wrapping). A single word wider than maxWidth keeps its own line.
// `measure` gives the width of a piece of text.
std::vector<TextLine> LayoutLines(const std::vector<TextRun>& runs, float maxWidth,
                                  const std::function<float(const std::string&)>& measure);

}  // namespace platform::sdl
