/*
 * Turns tagged label text into coloured runs, then into measured lines. ParseColorMarkup scans for
 * '<' with a stack of colours and hands the text between tags to Append, which joins neighbours of
 * one colour. LayoutLines cuts such runs into words and fills lines through the same Append;
 * StripColorMarkup reuses the parser and keeps only the text.
 */
#include "platform/sdl/markup.h"

namespace platform::sdl {

namespace {

void Append(std::vector<TextRun>& runs, std::string_view text, Color color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
    } else {
        runs.push_back({std::string(text), color});
    }
}

// "<color=#rrggbb>" or "<color=\"#rrggbb\">" at text[i]; returns the tag length or 0.
size_t OpenTag(std::string_view text, size_t i, Color& color) {
    constexpr std::string_view kOpen = "<color=";
    if (text.substr(i, kOpen.size()) != kOpen) return 0;
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return 0;
    std::string value(text.substr(i + kOpen.size(), close - i - kOpen.size()));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    bool ok = false;
    color = Color::FromHex(value.c_str(), &ok);
    // The length counts the '>': "<color=#ff0000>" gives 15, so the caller lands on the first
    // character after the tag.
    return ok ? close - i + 1 : 0;
}

}  // namespace

std::vector<TextRun> ParseColorMarkup(std::string_view text, Color base, bool* malformed) {
    constexpr std::string_view kClose = "</color>";
    std::vector<TextRun> runs;
    // The base colour is never popped, since a closing tag counts only while the stack holds more
    // than one entry; back() therefore always exists.
    std::vector<Color> stack{base};
    size_t start = 0;  // start of the literal text not yet appended
    size_t i = 0;
    if (malformed) *malformed = false;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        Color c;
        if (size_t n = OpenTag(text, i, c)) {
            Append(runs, text.substr(start, i - start), stack.back());
            stack.push_back(c);
            i += n;
            start = i;
        } else if (text.substr(i, kClose.size()) == kClose && stack.size() > 1) {
            Append(runs, text.substr(start, i - start), stack.back());
            stack.pop_back();
            i += kClose.size();
            start = i;
        } else {
            if (malformed && (text.substr(i, 7) == "<color=" || text.substr(i, kClose.size()) == kClose))
                *malformed = true;
            // start stays where it is, so this '<' goes out with the text around it at the next
            // tag or at the end.
            ++i;  // a literal '<'
        }
    }
    Append(runs, text.substr(start), stack.back());
    return runs;
}

std::string StripColorMarkup(std::string_view text, Color base) {
    std::string out;
    for (const TextRun& r : ParseColorMarkup(text, base)) out += r.text;
    return out;
}

std::vector<TextLine> LayoutLines(const std::vector<TextRun>& runs, float maxWidth,
                                  const std::function<float(const std::string&)>& measure) {
    std::vector<TextLine> lines(1);
    float lineWidth = 0;  // of lines.back(), trailing spaces included
    auto trimTrailingSpaces = [](TextLine& line) {
        // Trailing spaces can span several runs when their colours differ, so emptied runs are
        // dropped until one with other text is last.
        while (!line.runs.empty()) {
            std::string& t = line.runs.back().text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            if (!t.empty()) break;
            line.runs.pop_back();
        }
    };
    auto addWord = [&](const std::string& word, Color color) {
        if (word.empty()) return;
        // Only the part before the trailing spaces has to fit. At one unit per character and
        // maxWidth 10, "hello " then "word" fits (6 + 4), while "world" wraps (6 + 5).
        size_t end = word.find_last_not_of(' ');
        float inked = end == std::string::npos ? 0 : measure(word.substr(0, end + 1));
        // A line without runs never wraps, so an overlong word does not leave an empty line above
        // it.
        if (maxWidth > 0 && !lines.back().runs.empty() && end != std::string::npos &&
            lineWidth + inked > maxWidth) {
            trimTrailingSpaces(lines.back());
            lines.emplace_back();
            lineWidth = 0;
        }
        Append(lines.back().runs, word, color);
        lineWidth += measure(word);
    };
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                trimTrailingSpaces(lines.back());
                // A final '\n' also opens a line: "a\n" gives two, the second empty with width 0.
                lines.emplace_back();
                lineWidth = 0;
                ++i;
                continue;
            }
            // A word with the spaces that follow it.
            size_t j = i;
            while (j < run.text.size() && run.text[j] != ' ' && run.text[j] != '\n') ++j;
            while (j < run.text.size() && run.text[j] == ' ') ++j;
            addWord(run.text.substr(i, j - i), run.color);
            i = j;
        }
    }
    // Widths are measured afresh because lineWidth still counts the spaces trimmed here.
    for (TextLine& line : lines) {
        trimTrailingSpaces(line);
        line.width = 0;
        for (const TextRun& r : line.runs) line.width += measure(r.text);
    }
    return lines;
}

}  // namespace platform::sdl
