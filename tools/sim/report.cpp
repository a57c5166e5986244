// A whole run summed up: win shares per home and per seat with their intervals, game lengths,
// when homes fall and are first attacked, hoarding; as a picture (SVG) and as a Markdown report.
#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "sim.h"

namespace sim {

namespace {

// Folds the finished games of a run into one summary and renders it as an SVG picture and as
// Markdown. Summarize must come first: it makes one pass over the games, counting some things by
// home, the starting faction, and others by seat, the player index, then sorts and averages. Both
// renderers only read that summary, together with the run's settings, and share the small
// formatters here. They rely on per-player vectors used from index 1 and on lengths in ascending
// order.
std::string HumanName(Human h) { return h == Human::Ai ? "ai" : "passive"; }

std::string SeatsText(const std::vector<int>& seats) {
    std::string out;
    for (int s : seats) out += (out.empty() ? "" : ", ") + std::to_string(s);
    return out;
}

std::string Percent(double v) { return fmt::format("{:.1f}%", 100 * v); }

std::string ShareText(const Share& s) {
    return fmt::format("{} of {} ({}; 95% {}–{})", s.wins, s.games, Percent(s.Value()), Percent(s.low), Percent(s.high));
}

// Nearest-rank quantile without interpolation, so the result is a value that occurred. The input
// must be in ascending order. For 4 values and q 0.5 the index is floor(1.5 + 0.5) = 2, the upper
// of the two middle ones. An empty list gives -1, which is not a round.
int Quantile(const std::vector<int>& sorted, double q) {
    if (sorted.empty()) return -1;
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(std::floor(q * static_cast<double>(sorted.size() - 1) + 0.5)));
    return sorted[i];
}

}  // namespace

// Adds the 95% Wilson score interval, which stays useful for few games and for shares near 0 or 1:
// 5 wins in 10 games give about 0.24 to 0.76, and 0 in 10 give 0 to about 0.28 instead of an
// interval of no width. Without games the bounds keep their defaults.
Share WilsonShare(int wins, int games) {
    Share s;
    s.wins = wins;
    s.games = games;
    if (games <= 0) return s;
    constexpr double z = 1.959964;
    const double n = games, p = wins / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    // For 0 wins centre and half are equal in theory, so rounding could push the bound just below
    // 0; likewise above 1 when every game is won.
    s.low = std::max(0.0, centre - half);
    s.high = std::min(1.0, centre + half);
    return s;
}

RunSummary Summarize(const std::vector<GameResult>& results, int players) {
    RunSummary s;
    s.games = static_cast<int>(results.size());
    s.players = players;
    // The vectors have players + 1 elements so that a home or player number indexes them directly.
    // Falls and attacks are kept by home, decision and hoarding counts by seat, and wins both
    // ways.
    std::vector<int> homeWins(players + 1, 0), seatWins(players + 1, 0);
    std::vector<std::vector<int>> outRounds(players + 1);
    std::vector<long> attackedSum(players + 1, 0);
    s.outBefore15.assign(players + 1, 0);
    s.medianOut.assign(players + 1, -1);
    s.attackedGames.assign(players + 1, 0);
    s.meanAttacked.assign(players + 1, 0);
    s.decisionTurns.assign(players + 1, 0);
    s.hoardTurns.assign(players + 1, 0);
    s.meanLongestHoard.assign(players + 1, 0);
    s.longestHoard.assign(players + 1, 0);
    std::vector<long> longestSum(players + 1, 0);
    for (const auto& g : results) {
        auto homeOf = [&](int p) { return p < static_cast<int>(g.homeOf.size()) ? g.homeOf[p] : p; };
        // Only a winner in 1..players makes an ended game. Any other value counts as unended, and
        // its turns stay out of lengths, so games cut off do not distort the quartiles.
        if (g.winner >= 1 && g.winner <= players) {
            ++seatWins[g.winner];
            ++homeWins[homeOf(g.winner)];
            s.lengths.push_back(g.turns);
        } else {
            ++s.unended;
        }
        for (int p = 1; p <= players; ++p) {
            const int home = homeOf(p);
            // home indexes the vectors below, so a number outside 1..players must be skipped; the
            // seat's hoarding counts are skipped with it.
            if (home < 1 || home > players) continue;
            if (p < static_cast<int>(g.outAt.size()) && g.outAt[p] >= 0) {
                outRounds[home].push_back(g.outAt[p]);
                if (g.outAt[p] < kEarlyRound) ++s.outBefore15[home];
            }
            if (p < static_cast<int>(g.homeAttackedAt.size()) && g.homeAttackedAt[p] >= 0) {
                ++s.attackedGames[home];
                attackedSum[home] += g.homeAttackedAt[p];
            }
            // This one size test also covers hoardTurns and longestHoard, which must be as long as
            // decisionTurns.
            if (p < static_cast<int>(g.decisionTurns.size())) {
                s.decisionTurns[p] += g.decisionTurns[p];
                s.hoardTurns[p] += g.hoardTurns[p];
                longestSum[p] += g.longestHoard[p];
                s.longestHoard[p] = std::max(s.longestHoard[p], g.longestHoard[p]);
            }
        }
    }
    std::sort(s.lengths.begin(), s.lengths.end());
    // lengths is sorted by now, so its last element is the longest game and fixes the number of
    // bins. With a bin width of 10, a longest game of 47 rounds would need 47 / 10 + 1 = 5 bins.
    // If no game ended, a single bin of 0 remains.
    const int bins = s.lengths.empty() ? 1 : s.lengths.back() / kLengthBin + 1;
    s.lengthHistogram.assign(bins, 0);
    for (int l : s.lengths) ++s.lengthHistogram[l / kLengthBin];
    s.byHome.resize(players + 1);
    s.bySeat.resize(players + 1);
    for (int p = 1; p <= players; ++p) {
        // Divided by all games, unended ones included, so the shares of all homes may add up to
        // less than 100%.
        s.byHome[p] = WilsonShare(homeWins[p], s.games);
        s.bySeat[p] = WilsonShare(seatWins[p], s.games);
        std::sort(outRounds[p].begin(), outRounds[p].end());
        s.medianOut[p] = Quantile(outRounds[p], 0.5);
        // This mean is over the games in which the home was attacked, whereas the hoarding mean
        // below is over every game.
        s.meanAttacked[p] = s.attackedGames[p] ? double(attackedSum[p]) / s.attackedGames[p] : 0;
        s.meanLongestHoard[p] = s.games ? double(longestSum[p]) / s.games : 0;
    }
    return s;
}

std::string RunChartSvg(const RunSummary& s, const RunInfo& info) {
    // Three panels side by side: wins per home, wins per seat, lengths. Every label and the
    // legend lie inside the picture.
    constexpr double W = 1200, H = 520, top = 70, bottom = 70, panelW = 340, gap = 50, left = 70;
    const double ph = H - top - bottom;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"DejaVu Sans, sans-serif\" font-size=\"14\" fill=\"#222\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"#f7f3ea\"/>\n"
        "<text x=\"{2}\" y=\"28\" font-size=\"18\">Map {3}: {4} games of at most {5} rounds, seed {6}, player 1 {7}, "
        "{8}{9}</text>\n",
        W, H, left, info.map, s.games, info.turns, info.seed, HumanName(info.human),
        ai::DifficultyName(info.difficulty), info.hardSeats.empty() ? "" : ", Hard seats " + SeatsText(info.hardSeats));
    svg += fmt::format("<text x=\"{}\" y=\"50\" fill=\"#444\">bars: win share; whiskers: 95% interval; dashed: a fair "
                       "share (1 in {})</text>\n",
                       left, s.players);
    auto sharePanel = [&](double x0, const std::string& title, const std::vector<Share>& shares, bool seats) {
        const double maxShare = 1.0;
        // SVG's y grows downward, so a larger share gets a smaller y: with the plot height of 380,
        // 0% is at 450, 25% at 355 and 100% at 70.
        auto y = [&](double v) { return top + ph - ph * v / maxShare; };
        std::string out = fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"16\">{}</text>\n", x0, top - 4, title);
        out += fmt::format("<path d=\"M{0:.1f} {1:.1f}V{2:.1f}H{3:.1f}\" fill=\"none\" stroke=\"#444\"/>\n", x0, top,
                           top + ph, x0 + panelW);
        for (int t = 0; t <= 100; t += 25)
            out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\" fill=\"#444\">{}%</text>\n", x0 - 6,
                               y(t / 100.0) + 5, t);
        if (s.players > 0)
            out += fmt::format("<line x1=\"{0:.1f}\" x2=\"{1:.1f}\" y1=\"{2:.1f}\" y2=\"{2:.1f}\" stroke=\"#666\" "
                               "stroke-dasharray=\"6 4\"/>\n",
                               x0, x0 + panelW, y(1.0 / s.players));
        // With 5 players a slot is 340 / 5 = 68 wide; the first bar is centred 34 from the axis
        // and is 37.4 wide. max avoids a division by zero when there are no players.
        const double slot = panelW / std::max(1, s.players);
        for (int p = 1; p <= s.players && p < static_cast<int>(shares.size()); ++p) {
            const Share& sh = shares[p];
            const double cx = x0 + slot * (p - 0.5), bw = slot * 0.55;
            out += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\"/>\n",
                               cx - bw / 2, y(sh.Value()), bw, ph * sh.Value() / maxShare, seats ? "#5b7fa6" : "#9a6b3f");
            out += fmt::format("<path d=\"M{0:.1f} {1:.1f}V{2:.1f}M{3:.1f} {1:.1f}H{4:.1f}M{3:.1f} {2:.1f}H{4:.1f}\" "
                               "stroke=\"#111\" stroke-width=\"2\" fill=\"none\"/>\n",
                               cx, y(sh.low), y(sh.high), cx - 8, cx + 8);
            // The label sits 6 above the whisker, but no higher than 14 below the panel's top, so
            // it does not run into the title at a share near 100%.
            out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" font-size=\"13\">{:.0f}%</text>\n", cx,
                               std::max(top + 14, y(sh.high) - 6), 100 * sh.Value());
            out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n", cx, top + ph + 20, p);
        }
        out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#444\">{}</text>\n",
                           x0 + panelW / 2, top + ph + 42, seats ? "seat (player index)" : "home (starting faction)");
        if (seats && info.human == Human::Passive)
            out += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#444\">seat 1 (human) only "
                               "ends its turns</text>\n",
                               x0 + panelW / 2, top + ph + 62);
        return out;
    };
    svg += sharePanel(left, "Wins per home", s.byHome, false);
    svg += sharePanel(left + panelW + gap + 20, "Wins per seat", s.bySeat, true);

    // Lengths: games per bin of rounds; games the limit cut short stand apart at the right.
    const double x0 = left + 2 * (panelW + gap + 20);
    // The third panel starts at 70 + 2 * 410 = 890, which leaves a width of 280 before the right
    // margin of 30.
    const double w = W - x0 - 30;
    const int bins = static_cast<int>(s.lengthHistogram.size()) + 1;
    // Starts at 1 or more, as y and the bar heights divide by it and every count may be zero.
    int most = std::max(1, s.unended);
    for (int c : s.lengthHistogram) most = std::max(most, c);
    auto y = [&](double v) { return top + ph - ph * v / most; };
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"16\">Game length (rounds)</text>\n", x0, top - 4);
    svg += fmt::format("<path d=\"M{0:.1f} {1:.1f}V{2:.1f}H{3:.1f}\" fill=\"none\" stroke=\"#444\"/>\n", x0, top, top + ph,
                       x0 + w);
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\" fill=\"#444\">{}</text>\n", x0 - 6, y(most) + 5,
                       most);
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\" fill=\"#444\">0</text>\n", x0 - 6, y(0) + 5);
    const double slot = w / bins;
    for (int b = 0; b < bins; ++b) {
        const bool cut = b == bins - 1;
        const int count = cut ? s.unended : s.lengthHistogram[b];
        svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\"/>\n",
                           x0 + slot * b + 1, y(count), std::max(1.0, slot - 2), ph * count / most, cut ? "#a33" : "#6c8f5a");
        // Up to 11 bars each bin is labelled, beyond that fewer: 20 bars give step 3. A label is
        // the first round of its bin and stands at the bin's left edge.
        const int step = std::max(1, bins / 6);
        if (!cut && b % step == 0)
            svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#444\">{}</text>\n",
                               x0 + slot * b, top + ph + 20, b * kLengthBin);
    }
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\" fill=\"#a33\">unended: {}</text>\n", x0 + w,
                       top + ph + 42, s.unended);
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" fill=\"#444\">median {} rounds</text>\n", x0, top + ph + 42,
                       Quantile(s.lengths, 0.5));
    svg += "</svg>\n";
    return svg;
}

std::string BalanceReport(const RunSummary& s, const RunInfo& info, const std::string& chartName) {
    std::string md = fmt::format("# Balance report: map {}\n\n", info.map);
    // The last game index is inclusive: 50 games from game 100 are games 100 to 149.
    md += fmt::format("{} games (games {} to {}) of at most {} rounds, run seed {}; player 1 {}; computer players {}{}; "
                      "player 1's home: {}.\n\n",
                      s.games, info.firstGame, info.firstGame + s.games - 1, info.turns, info.seed, HumanName(info.human),
                      ai::DifficultyName(info.difficulty),
                      info.hardSeats.empty() ? "" : " (Hard: seat " + SeatsText(info.hardSeats) + ")",
                      info.color == 0 ? "every home in turn (game g: home 1 + g mod 5)" : std::to_string(info.color));
    if (!chartName.empty()) md += fmt::format("![the run]({})\n\n", chartName);

    md += "## Wins\n\nShares of all games, with 95% Wilson intervals. A home is a starting faction of the map; a seat "
          "is a player index (the order of the turns).\n\n";
    // Row p pairs home p with seat p for layout only; the player in seat p may have started from
    // another home.
    md += "| | home: wins | seat: wins |\n|---|---|---|\n";
    for (int p = 1; p <= s.players; ++p)
        md += fmt::format("| {} | {} | {} |\n", p, ShareText(s.byHome[p]), ShareText(s.bySeat[p]));
    md += fmt::format("| none | {} games unended at the limit | |\n\n", s.unended);

    md += "## Game length\n\n";
    if (s.lengths.empty()) {
        md += "No game ended.\n\n";
    } else {
        md += fmt::format("Rounds of the {} games that ended: least {}, quartiles {} / {} / {}, most {}; {} unended.\n\n",
                          s.lengths.size(), s.lengths.front(), Quantile(s.lengths, 0.25), Quantile(s.lengths, 0.5),
                          Quantile(s.lengths, 0.75), s.lengths.back(), s.unended);
        md += "| rounds | games |\n|---|---|\n";
        // Empty bins are left out, so the ranges in the table may have gaps.
        for (size_t b = 0; b < s.lengthHistogram.size(); ++b)
            if (s.lengthHistogram[b])
                md += fmt::format("| {}–{} | {} |\n", b * kLengthBin, b * kLengthBin + kLengthBin - 1, s.lengthHistogram[b]);
        md += "\n";
    }

    md += fmt::format("## Homes falling and attacked\n\nOut: the home's faction holds no province after that round. "
                      "Attacked: a foe first entered the home province (a battle there, or taking it).\n\n"
                      "| home | out before round {} | median round out | home attacked in | mean round attacked |\n"
                      "|---|---|---|---|---|\n",
                      kEarlyRound);
    // The percentage of early falls is of all games, while the median covers only the games in
    // which the home fell. A median of -1 prints "never", and a home never attacked gets a dash,
    // so that its mean of 0 is not read as round 0.
    for (int p = 1; p <= s.players; ++p)
        md += fmt::format("| {} | {} ({}) | {} | {} games | {} |\n", p, s.outBefore15[p],
                          Percent(s.games ? double(s.outBefore15[p]) / s.games : 0),
                          s.medianOut[p] < 0 ? std::string("never") : std::to_string(s.medianOut[p]), s.attackedGames[p],
                          s.attackedGames[p] ? fmt::format("{:.1f}", s.meanAttacked[p]) : std::string("-"));

    md += "\n## Hoarding\n\nTurns a computer-played seat decided while holding land, and of them those in which it "
          "could pay its cheapest unit and bought nothing; runs are counted per game.\n\n"
          "| seat | turns | hoarding turns | mean longest run | longest run |\n|---|---|---|---|---|\n";
    for (int p = 1; p <= s.players; ++p) {
        // A passive player 1 has no buying decisions to judge, so its cells stay blank.
        if (p == 1 && info.human == Human::Passive) {
            md += "| 1 (human) | passive | | | |\n";
            continue;
        }
        // The percentage is of the seat's own decision turns; a seat with none shows 0.0% instead
        // of dividing by zero.
        md += fmt::format("| {} | {} | {} ({}) | {:.1f} | {} |\n", p, s.decisionTurns[p], s.hoardTurns[p],
                          Percent(s.decisionTurns[p] ? double(s.hoardTurns[p]) / s.decisionTurns[p] : 0),
                          s.meanLongestHoard[p], s.longestHoard[p]);
    }
    return md;
}

}  // namespace sim
