/*
 * Checks the colour markup parser and the line layout built on it, without a font or a renderer.
 * Markup is first split into coloured runs; those runs then go to LayoutLines with a fixed-width
 * Measure, so each expected break follows from counting characters. Texts flattens the resulting
 * lines to plain strings for comparison, and colours are checked separately on the runs.
 */
#include <gtest/gtest.h>

#include "platform/sdl/markup.h"

namespace platform::sdl {
namespace {

constexpr Color kBase{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
// Hex alpha 80 is 128, and the runs are compared with ==, so this must be 128 / 255 and not 0.5.
constexpr Color kHalfGreen{0, 1, 0, 128 / 255.0f};

TEST(ColorMarkup, SplitsRunsAndKeepsBadTagsLiteral) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
        // Set only for a broken colour tag or a stray close; other angle brackets, as in "1 < 2
        // <b>", are ordinary text.
        bool malformed;
    };
    const Case cases[] = {
        {"plain", {{"plain", kBase}}, false},
        {"", {}, false},
        {"a <color=#ff0000>red</color> b", {{"a ", kBase}, {"red", kRed}, {" b", kBase}}, false},
        {"<color=#00ff0080>g</color>", {{"g", kHalfGreen}}, false},
        {"<color=\"#ff0000\">q</color>", {{"q", kRed}}, false},
        // Nested: the inner colour wins until its close, then the outer returns.
        {"<color=#ff0000>r<color=#00ff0080>g</color>r</color>",
         {{"r", kRed}, {"g", kHalfGreen}, {"r", kRed}}, false},
        // An unclosed run colours to the end.
        {"x<color=#ff0000>rest", {{"x", kBase}, {"rest", kRed}}, false},
        {"<color=#zzzzzz>x</color>", {{"<color=#zzzzzz>x</color>", kBase}}, true},
        {"a</color>b", {{"a</color>b", kBase}}, true},
        {"1 < 2 <b>", {{"1 < 2 <b>", kBase}}, false},
        {"<color=#ff0000", {{"<color=#ff0000", kBase}}, true},
    };
    for (const Case& c : cases) {
        bool malformed = false;
        EXPECT_EQ(ParseColorMarkup(c.text, kBase, &malformed), c.runs) << c.text;
        EXPECT_EQ(malformed, c.malformed) << c.text;
    }
    EXPECT_EQ(StripColorMarkup("<color=#ff0000>12</color> coins", kBase), "12 coins");
}

// Every character is 10 px wide.
float Measure(const std::string& s) { return 10.0f * static_cast<float>(s.size()); }

std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) {
        std::string s;
        for (const TextRun& r : l.runs) s += r.text;
        out.push_back(s);
    }
    return out;
}

TEST(LayoutLines, BreaksAtNewlinesAndBetweenWords) {
    auto runs = ParseColorMarkup("one two <color=#ff0000>three</color> four", kBase);
    EXPECT_EQ(Texts(LayoutLines(runs, 0, Measure)), (std::vector<std::string>{"one two three four"}));
    // "one two three" would need 130 px, so the break comes after "two"; "three four" needs 100
    // and fits in 105. The width 0 used above means no wrapping.
    auto lines = LayoutLines(runs, 105, Measure);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"one two", "three four"}));
    EXPECT_FLOAT_EQ(lines[0].width, 70);  // trailing space dropped
    ASSERT_EQ(lines[1].runs.size(), 2u);  // the colour survives the break
    EXPECT_EQ(lines[1].runs[0].color, kRed);

    EXPECT_EQ(Texts(LayoutLines(ParseColorMarkup("a\nb\n\nc", kBase), 0, Measure)),
              (std::vector<std::string>{"a", "b", "", "c"}));
    // A word wider than the box keeps a line of its own instead of vanishing.
    EXPECT_EQ(Texts(LayoutLines(ParseColorMarkup("hi extraordinarily ok", kBase), 50, Measure)),
              (std::vector<std::string>{"hi", "extraordinarily", "ok"}));
}

}  // namespace
}  // namespace platform::sdl
