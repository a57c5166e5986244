// marchlands-sim: whole campaigns between the computer players, many at once, for balancing and
// for tests. See README.md for the options.
// Exit status: 0 done, 1 a data or output file could not be read or written (named), 2 a usage
// error (the usage is printed), 3 a broken invariant or a stuck game (named, with its seed), 4 a
// home's share of the wins outside the band of --expect-home-share.
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "sim.h"

namespace {

namespace fs = std::filesystem;

// Plays a range of campaign games on a pool of worker threads and writes a CSV, console totals
// and, on request, a chart, a report and a verdict on the homes' win shares. After Parse has
// checked the options, main opens the outputs and the workers claim game indices from one atomic
// counter. Each result goes through the ordered writer into a shared vector, while Progress runs
// its own thread fed by two counters. The first failure keeps further games from starting. main
// reads the error text, the flags and the results only after it has joined the workers.
struct Options {
    sim::GameSettings game;
    int games = 1;
    int firstGame = 0;
    int jobs = 0;
    std::string csv, chart, report;
    std::optional<std::pair<double, double>> homeBand;  // shares 0..1
};

// A seed is a whole number from 0 to 2^64 - 1, written in decimal.
std::optional<uint64_t> ParseSeed(const std::string& text) {
    // The digit test turns away signs, spaces and hex such as "-1" or "0x10" before the
    // conversion. from_chars then reports 18446744073709551616, one past the largest seed, as out
    // of range, so it is refused and not wrapped.
    uint64_t v = 0;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// "LO:HI" in percent, 0 <= LO <= HI <= 100.
std::optional<std::pair<double, double>> ParseBand(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    try {
        // a and b receive how many characters stod consumed, which must be the whole of each side.
        // For "2:50" the colon is at 1, a is 1 and b is 2 = 4 - 1 - 1, giving 0.02 and 0.5; for
        // "2x:50" a is 1 but the colon is at 2, so the text is refused.
        size_t a = 0, b = 0;
        const double lo = std::stod(text.substr(0, colon), &a), hi = std::stod(text.substr(colon + 1), &b);
        if (a != colon || b != text.size() - colon - 1 || lo < 0 || hi > 100 || lo > hi) return std::nullopt;
        return std::pair{lo / 100, hi / 100};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives paths a common form, so that "out.csv" and "./out.csv" compare equal. weakly_canonical
// also accepts a path whose last parts do not exist yet, as an output file may not. If it reports
// an error, the text is compared as typed.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? path : p.string();
}

// Returns the checked options, or nothing with exitCode set: 0 when help was asked for, 2 for a
// usage error. CLI11 checks single values; rules that need more parsing or span several options
// follow after app.parse.
std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
    Options o;
    o.game.assets = ML_DATA_DIR;
    o.game.audio = ML_AUDIO_DIR;
    CLI::App app{"Whole campaigns between the computer players, in simulated time.", "marchlands-sim"};
    app.add_option("--map", o.game.map, "Map, 0 to 2")->required()->check(CLI::Range(0, 2));
    std::string seed;
    app.add_option("--seed", seed, "Seed of the run, 0 to 2^64-1; game g plays with a seed drawn from it and g")
        ->required();
    app.add_option("--turns", o.game.turns, "Turn cycles (rounds) per game at most, 1 to 100000")
        ->required()
        ->check(CLI::Range(1, 100000));
    app.add_option("--games", o.games, "Games to play, 1 to 100000 (default 1)")->check(CLI::Range(1, 100000));
    app.add_option("--first-game", o.firstGame,
                   "Index of the first game (default 0): runs of consecutive ranges concatenate to one run's CSV")
        ->check(CLI::Range(0, 1000000000));
    app.add_option("--jobs", o.jobs, "Games played at once, 1 to 1024 (default: the core count)")
        ->check(CLI::Range(1, 1024));
    std::string human = "passive";
    app.add_option("--human", human,
                   "Player 1: passive (ends its turns at once) or ai (played by the computer routines)")
        ->check(CLI::IsMember({"passive", "ai"}));
    app.add_option("--color", o.game.color,
                   "Home (starting faction) of player 1, 1 to 5 (default 1); 0: game g takes home 1 + g mod 5")
        ->check(CLI::Range(0, 5));
    std::string difficulty = "normal";
    app.add_option("--difficulty", difficulty, "Computer players: normal (default) or hard")
        ->check(CLI::IsMember({"normal", "hard"}));
    app.add_option("--hard-seat", o.game.hardSeats, "A seat (player index 1 to 5) that plays Hard; may be repeated")
        ->check(CLI::Range(1, 5));
    app.add_option("--csv", o.csv, "CSV file: one row per round per player per game, written as games finish")
        ->required();
    app.add_option("--chart", o.chart, "SVG picture of the whole run: win shares per home and per seat, game lengths");
    app.add_option("--report", o.report,
                   "Balance report in Markdown; its picture is --chart, or this file with the extension .svg");
    std::string band;
    app.add_option("--expect-home-share", band,
                   "LO:HI in percent: exit 4 when a home's share of the wins lies outside (e.g. 2:50)");
    app.add_flag("--check", o.game.check,
                 "Test the scene's invariants after every turn and replay each game to compare; stop at the first "
                 "violation");
    app.add_option("--assets", o.game.assets, "Folder of the game data (default: the built-in one)");
    auto usage = [&](const std::string& what) {
        std::cerr << "marchlands-sim: " << what << "\n\n" << app.help();
        exitCode = 2;
        return std::nullopt;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        // app.exit returns 0 for a help request, whose text goes to stdout. Other codes are folded
        // into 2, the documented status for usage errors.
        exitCode = app.exit(e, out, err);
        if (exitCode == 0) {
            std::cout << out.str();
        } else {
            std::cerr << err.str() << "\n" << app.help();
            exitCode = 2;
        }
        return std::nullopt;
    }
    const auto s = ParseSeed(seed);
    if (!s) return usage("--seed: expected a whole number from 0 to 18446744073709551615, got \"" + seed + "\"");
    o.game.seed = *s;
    if (static_cast<long long>(o.firstGame) + o.games > INT_MAX) return usage("--first-game: the games' indices pass 2^31-1");
    if (!band.empty()) {
        o.homeBand = ParseBand(band);
        if (!o.homeBand) return usage("--expect-home-share: expected LO:HI in percent, 0 <= LO <= HI <= 100, got \"" + band + "\"");
    }
    // A report needs a picture, so out/run.md gets out/run.svg. This must come before the
    // comparison below: --report run.svg derives the same name for the chart and is then refused.
    if (!o.report.empty() && o.chart.empty()) o.chart = fs::path(o.report).replace_extension(".svg").string();
    // No output file may overwrite another.
    const std::vector<std::pair<const char*, std::string*>> outputs{{"--csv", &o.csv}, {"--chart", &o.chart}, {"--report", &o.report}};
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (!outputs[i].second->empty() && !outputs[j].second->empty() &&
                Canonical(*outputs[i].second) == Canonical(*outputs[j].second))
                return usage(fmt::format("{} and {} name the same file {}", outputs[i].first, outputs[j].first,
                                         *outputs[i].second));
    o.game.human = human == "ai" ? sim::Human::Ai : sim::Human::Passive;
    o.game.difficulty = difficulty == "hard" ? ai::Difficulty::Hard : ai::Difficulty::Normal;
    // hardware_concurrency may return 0 when the count is unknown; without at least one worker no
    // game would be played.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return o;
}

// Progress on stderr: games done, turns per second and the time left. On a terminal the line is
// redrawn; otherwise a line is printed every so often.
class Progress {
public:
    Progress(int games) : games_(games), terminal_(::isatty(2) != 0) {
        thread_ = std::thread([this] { Loop(); });
    }
    ~Progress() { Stop(); }
    void Turn() { turnsDone_.fetch_add(1, std::memory_order_relaxed); }
    void Game() { gamesDone_.fetch_add(1, std::memory_order_relaxed); }
    // Ends the display thread and, on a terminal, draws the line a last time with the final
    // counts. A second call returns at once because the thread is no longer joinable, so the
    // destructor may follow an explicit Stop.
    void Stop() {
        if (!thread_.joinable()) return;
        {
            // stop_ changes under the mutex so that it cannot slip in between Loop's test of it
            // and its wait; the notification would then be missed and the join delayed by up to 30
            // seconds.
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
        if (terminal_) std::cerr << "\r" << Line() << "\n";
    }

    static constexpr auto kTerminalEvery = std::chrono::milliseconds(200);
    static constexpr auto kLogEvery = std::chrono::seconds(30);

private:
    void Loop() {
        std::unique_lock lock(m_);
        const auto every = terminal_ ? std::chrono::duration_cast<std::chrono::milliseconds>(kTerminalEvery)
                                     : std::chrono::duration_cast<std::chrono::milliseconds>(kLogEvery);
        // wait_for returns false when the interval passes without stop_, which prints a line, and
        // true once stop_ is set, which ends the loop early.
        while (!cv_.wait_for(lock, every, [this] { return stop_; }))
            std::cerr << (terminal_ ? "\r" + Line() : Line() + "\n") << std::flush;
    }
    std::string Line() const {
        const long turns = turnsDone_.load(), games = gamesDone_.load();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        constexpr int width = 30;
        const int filled = games_ ? static_cast<int>(width * std::min(1.0, double(games) / games_)) : width;
        std::string left = "time left unknown";
        // Extrapolates the average time per finished game: 25 of 100 games in 50 s leave 50 / 25 *
        // 75 = 150 s, shown as 2:30. Before the first game ends there is no average, so the time
        // stays unknown.
        if (games > 0 && games < games_) {
            const long s = std::lround(seconds / games * (games_ - games));
            left = fmt::format("about {}:{:02} left", s / 60, s % 60);
        } else if (games >= games_) {
            left = "done";
        }
        return fmt::format("[{}{}] games {}/{}  {:.0f} turns/s  {}  ", std::string(filled, '#'),
                           std::string(width - filled, '.'), games, games_, seconds > 0 ? turns / seconds : 0.0, left);
    }
    int games_;
    bool terminal_;
    std::atomic<long> turnsDone_{0}, gamesDone_{0};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

// The stream is closed before it is tested because buffered text may be written out only then. A
// failed open, write or close leaves the stream in a failed state, so one test covers all three.
// An empty text creates or empties the file.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::cerr << "marchlands-sim: " << path << ": cannot write the file\n";
    return static_cast<bool>(out);
}

// Groups the games by winner; the map is ordered, so winner 0, printed as "none", comes first. A
// group exists only once a game is counted in it, so the average has no zero divisor: wins after
// 30 and 41 turns give 35.5.
void PrintTotals(const std::vector<sim::GameResult>& results, int map) {
    std::map<int, std::pair<int, long>> wins;  // winner -> games, turns summed
    for (const auto& r : results) {
        auto& w = wins[r.winner];
        ++w.first;
        w.second += r.turns;
    }
    std::string line = fmt::format("map {}: {} games;", map, results.size());
    for (const auto& [winner, w] : wins)
        line += fmt::format(" {} {} ({:.1f} turns on average);", winner ? "player " + std::to_string(winner) : "none",
                            w.first, double(w.second) / w.first);
    line.back() = '\n';
    std::cout << line;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto parsed = Parse(argc, argv, exitCode);
    if (!parsed) return exitCode;
    const Options& o = *parsed;
    // The output files are opened before the games run, so a wrong path costs no time. Only the
    // run that starts at game 0 writes the CSV's header line.
    std::ofstream csv(o.csv, std::ios::binary | std::ios::trunc);
    if (!csv) {
        std::cerr << "marchlands-sim: " << o.csv << ": cannot write the file\n";
        return 1;
    }
    if (o.firstGame == 0) csv << sim::CsvHeader() << std::flush;
    for (const std::string* path : {&o.chart, &o.report})
        if (!path->empty() && !WriteFile(*path, "")) return 1;

    std::vector<sim::GameResult> results;
    results.reserve(o.games);
    sim::OrderedWriter writer(csv, std::cout, o.firstGame);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::string error;
    int errorCode = 0;
    bool writeFailed = false;
    Progress progress(o.games);

    auto worker = [&] {
        // A worker that sees a failure claims no further index, while games already running play
        // on. fetch_add hands out each index once; with --first-game 100, index 3 is game 103.
        for (int i; !failed && (i = next.fetch_add(1)) < o.games;) {
            const int g = o.firstGame + i;
            try {
                sim::GameResult result = sim::PlayGame(o.game, g, [&](platform::Scene&) { progress.Turn(); });
                if (o.game.check) {
                    // The same seed must give the same game.
                    sim::GameSettings again = o.game;
                    // The replay runs without the invariant tests and without the progress
                    // callback, so its turns are not counted.
                    again.check = false;
                    const auto replay = sim::PlayGame(again, g);
                    if (replay.rows != result.rows) {
                        // k ends at the first row that differs. If the replay merely has extra
                        // rows, result has no row at k and its last one is named instead.
                        size_t k = 0;
                        while (k < replay.rows.size() && k < result.rows.size() && replay.rows[k] == result.rows[k]) ++k;
                        const auto& at = k < result.rows.size() ? result.rows[k] : result.rows.back();
                        throw sim::CheckFailure(fmt::format("game {}: the same seed gave another CSV from turn {} player {}",
                                                            g, at.turn, at.player));
                    }
                }
                // A failed write does not stop the run; it is noted here and gives status 1 after
                // the workers have joined.
                if (!writer.Add(std::move(result), results)) writeFailed = true;
                progress.Game();
            } catch (const sim::DataError& e) {
                // Handlers are tried in order, so a DataError gives status 1 and other standard
                // exceptions give 3 below. exchange returns the old value, so only the first
                // failure sets the message and status.
                std::lock_guard lock(errorMutex);
                if (!failed.exchange(true)) error = e.what(), errorCode = 1;
            } catch (const std::exception& e) {
                std::lock_guard lock(errorMutex);
                if (!failed.exchange(true))
                    error = fmt::format("{} (game {}, seed {}; the games that finished are in {})", e.what(), g,
                                        sim::GameSeed(o.game.seed, g), o.csv),
                    errorCode = 3;
            }
        }
    };
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int j = 0; j < std::min(o.jobs, o.games); ++j) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    // Stopped before the messages below, or the display thread could write in between them on
    // stderr.
    progress.Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (failed) {
        // The message for a failed game says that the finished games are in the CSV, so the writer
        // is flushed before it is printed.
        writer.FlushAll(results);
        std::cerr << "marchlands-sim: " << error << "\n";
        return errorCode;
    }
    if (writeFailed) {
        std::cerr << "marchlands-sim: " << o.csv << ": cannot write the file\n";
        return 1;
    }

    long turns = 0;
    for (const auto& r : results) turns += r.turns;
    PrintTotals(results, o.game.map);
    std::cerr << fmt::format("{} turns in {:.2f} s with {} jobs\n", turns, seconds, std::min(o.jobs, o.games));

    // homeOf is indexed by player from 1, so its 6 entries for 5 players include an unused element
    // 0.
    const int players = results.empty() ? 0 : static_cast<int>(results.front().homeOf.size()) - 1;
    const sim::RunSummary summary = sim::Summarize(results, players);
    const sim::RunInfo info{o.game.map,   o.game.seed,  o.firstGame,       o.game.turns,
                            o.game.human, o.game.color, o.game.difficulty, o.game.hardSeats};
    if (!o.chart.empty() && !WriteFile(o.chart, sim::RunChartSvg(summary, info))) return 1;
    if (!o.report.empty() &&
        !WriteFile(o.report, sim::BalanceReport(summary, info, fs::path(o.chart).filename().string())))
        return 1;
    // Checked last, so the chart and report are already written when a home fails the band. Both
    // ends of the band are allowed, and each home outside is printed before status 4 is returned.
    // With 2:50, 3 wins in 200 games are 1.5% and fall outside.
    if (o.homeBand) {
        bool inside = true;
        for (int p = 1; p <= players; ++p) {
            const double share = summary.byHome[p].Value();
            if (share < o.homeBand->first || share > o.homeBand->second) {
                std::cerr << fmt::format("marchlands-sim: map {}: home {} won {:.1f}% of {} games, outside {:.0f}%..{:.0f}%\n",
                                         o.game.map, p, 100 * share, summary.games, 100 * o.homeBand->first,
                                         100 * o.homeBand->second);
                inside = false;
            }
        }
        if (!inside) return 4;
    }
    return 0;
}
