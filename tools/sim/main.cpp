// marchlands-sim: whole campaigns between the computer players, many at once, for balancing and
// for tests.
//   marchlands-sim --map N --seed S --turns T [--games G] [--jobs J] [--human passive|ai]
//                  --csv FILE [--chart FILE.svg] [--check] [--assets DIR]
// Exit status: 0 done, 1 a data or output file could not be read or written (named), 2 a usage
// error (the usage is printed), 3 a broken invariant or a stuck game (named).
#include <unistd.h>

#include <atomic>
#include <chrono>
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

// Turns the command line into settings, plays the requested games on a pool of threads and writes
// the collected results. Parse fills the options, then main empties the output files, starts the
// workers, joins them and prints. The workers share an atomic counter that hands out game numbers,
// a results list with one slot per game, and a record of the first failure kept under a mutex.
// Since results are stored by game number, the CSV and the summaries come out in the same order
// for any number of jobs.
struct Options {
    sim::GameSettings game;
    int games = 1;
    // Zero means not given. The range check refuses 0 from the user, so Parse can replace it with
    // the core count.
    int jobs = 0;
    std::string csv, chart;
};

// Returns nothing when the program should end at once, with exitCode set to 0 after a help request
// and to 2 after a usage error.
std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
    Options o;
    o.game.assets = ML_DATA_DIR;
    o.game.audio = ML_AUDIO_DIR;
    CLI::App app{"Whole campaigns between the computer players, in simulated time.", "marchlands-sim"};
    app.add_option("--map", o.game.map, "Map, 0 to 2")->required()->check(CLI::Range(0, 2));
    app.add_option("--seed", o.game.seed, "Seed of the run; game g plays with a seed drawn from it and g")->required();
    app.add_option("--turns", o.game.turns, "Turn cycles per game at most, 1 to 100000")
        ->required()
        ->check(CLI::Range(1, 100000));
    app.add_option("--games", o.games, "Games to play, 1 to 100000 (default 1)")->check(CLI::Range(1, 100000));
    app.add_option("--jobs", o.jobs, "Games played at once, 1 to 1024 (default: the core count)")
        ->check(CLI::Range(1, 1024));
    std::string human = "passive";
    app.add_option("--human", human,
                   "Player 1: passive (ends its turns at once) or ai (played by the computer routines)")
        ->check(CLI::IsMember({"passive", "ai"}));
    app.add_option("--color", o.game.color, "Starting faction of player 1, 1 to 5 (default 1)")
        ->check(CLI::Range(1, 5));
    app.add_option("--csv", o.csv, "CSV file: one row per turn per player per game")->required();
    app.add_option("--chart", o.chart, "SVG chart of provinces per player over the turns of game 0");
    app.add_flag("--check", o.game.check,
                 "Test the scene's invariants after every turn and replay each game to compare; stop at the first "
                 "violation");
    app.add_option("--assets", o.game.assets, "Folder of the game data (default: the built-in one)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library's text is caught in strings first, because only the exit code tells where it
        // belongs: help goes to stdout, an error goes to stderr with the usage after it.
        std::ostringstream out, err;
        exitCode = app.exit(e, out, err);
        if (exitCode == 0) {
            std::cout << out.str();
        } else {
            std::cerr << err.str() << "\n" << app.help();
            exitCode = 2;
        }
        return std::nullopt;
    }
    o.game.human = human == "ai" ? sim::Human::Ai : sim::Human::Passive;
    // hardware_concurrency may return 0 when the count is unknown; at least one job must remain.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return o;
}

// The progress line on stderr, redrawn while the games run (only on a terminal).
class Progress {
public:
    // Without a terminal on stderr no thread is started, and Stop then returns at once without
    // drawing.
    Progress(int games, int turns) : games_(games), turns_(turns), on_(::isatty(2) != 0) {
        if (on_) thread_ = std::thread([this] { Loop(); });
    }
    ~Progress() { Stop(); }
    // Relaxed order is enough for both counters, since they only feed the display and no other
    // data depends on them.
    void Turn() { turnsDone_.fetch_add(1, std::memory_order_relaxed); }
    void Game() { gamesDone_.fetch_add(1, std::memory_order_relaxed); }
    // May be called twice: main calls it, and the destructor finds the thread already joined. The
    // last Draw comes after the join, so two threads never draw at once and the line ends on the
    // final counts.
    void Stop() {
        if (!thread_.joinable()) return;
        {
            // The flag is set under the mutex so that Loop cannot test it, miss the notification
            // and then go to sleep.
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
        Draw();
        std::cerr << "\n";
    }

private:
    void Loop() {
        // The wait gives up the lock while it sleeps. It returns false after 200 ms without a
        // stop, which redraws the line, and true once stop_ is set, which ends the loop.
        std::unique_lock lock(m_);
        while (!cv_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; })) Draw();
    }
    void Draw() {
        const long turns = turnsDone_.load(), games = gamesDone_.load();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const long total = static_cast<long>(games_) * turns_;
        constexpr int width = 30;
        // The total assumes that every game runs to the turn limit, so games that end early leave
        // the bar short. With 10 games of 100 turns, 250 turns done fill 7 of the 30 places. The
        // cap keeps the number of dots from going negative.
        const int filled = total ? static_cast<int>(width * std::min(1.0, double(turns) / total)) : width;
        std::cerr << fmt::format("\r[{}{}] turns {}  games {}/{}  {:.0f} turns/s ", std::string(filled, '#'),
                                 std::string(width - filled, '.'), turns, games, games_,
                                 seconds > 0 ? turns / seconds : 0.0)
                  << std::flush;
    }
    int games_, turns_;
    bool on_;
    std::atomic<long> turnsDone_{0}, gamesDone_{0};
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when it is flushed, so the stream is closed before its state is
    // tested.
    out.close();
    if (!out) std::cerr << "marchlands-sim: " << path << ": cannot write the file\n";
    return static_cast<bool>(out);
}

// Winner 0 stands for no winner and sorts first. An entry exists only once a game was counted in
// it, so the average never divides by zero: wins after 30 and 45 turns give 37.5.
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
    // Replaces the last semicolon with the line end.
    line.back() = '\n';
    std::cout << line;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto parsed = Parse(argc, argv, exitCode);
    if (!parsed) return exitCode;
    const Options& o = *parsed;
    // The output files are opened before the games run, so a wrong path costs no time.
    for (const std::string* path : {&o.csv, &o.chart})
        if (!path->empty() && !WriteFile(*path, "")) return 1;

    // Sized once and never grown, so each worker can write its own slot without a lock.
    std::vector<sim::GameResult> results(o.games);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::string error;
    int errorCode = 0;
    Progress progress(o.games, o.game.turns);

    auto worker = [&] {
        // The failure flag is tested before a number is taken: after a failure no new game starts,
        // but the games already running play to their end.
        for (int g; !failed && (g = next.fetch_add(1)) < o.games;) {
            try {
                results[g] = sim::PlayGame(o.game, g, [&](platform::Scene&) { progress.Turn(); });
                if (o.game.check) {
                    // The same seed must give the same game.
                    sim::GameSettings again = o.game;
                    // The replay runs without the checks and without the progress hook. Its turns
                    // are therefore not counted, and a check that changed the game would show up
                    // as a difference.
                    again.check = false;
                    const auto replay = sim::PlayGame(again, g);
                    if (replay.rows != results[g].rows) {
                        // Finds the first row that differs. When the first run's rows are used up
                        // without a difference, its last row is named.
                        size_t i = 0;
                        while (i < replay.rows.size() && i < results[g].rows.size() && replay.rows[i] == results[g].rows[i])
                            ++i;
                        const auto& at = i < results[g].rows.size() ? results[g].rows[i] : results[g].rows.back();
                        throw sim::CheckFailure(fmt::format("game {}: the same seed gave another CSV from turn {} player {}",
                                                            g, at.turn, at.player));
                    }
                }
                progress.Game();
            } catch (const sim::DataError& e) {
                std::lock_guard lock(errorMutex);
                // exchange returns the old value, so only the first failure is kept and later ones
                // cannot replace its text or code.
                if (!failed.exchange(true)) error = e.what(), errorCode = 1;
            } catch (const std::exception& e) {
                std::lock_guard lock(errorMutex);
                // Whatever is not a DataError ends here with status 3, broken invariants included.
                if (!failed.exchange(true)) error = e.what(), errorCode = 3;
            }
        }
    };
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // More threads than games would find nothing to do.
    for (int j = 0; j < std::min(o.jobs, o.games); ++j) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    progress.Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // On this path the CSV and the chart stay empty, as they were emptied before the games began.
    if (failed) {
        std::cerr << "marchlands-sim: " << error << "\n";
        return errorCode;
    }

    std::string csv = sim::CsvHeader();
    long turns = 0;
    for (const auto& r : results) {
        for (const auto& row : r.rows) csv += sim::CsvLine(row);
        turns += r.turns;
        std::cout << sim::SummaryLine(r) << "\n";
    }
    PrintTotals(results, o.game.map);
    // The timing goes to stderr, which keeps stdout free of numbers that change from run to run.
    std::cerr << fmt::format("{} turns in {:.2f} s with {} jobs\n", turns, seconds, std::min(o.jobs, o.games));
    if (!WriteFile(o.csv, csv)) return 1;
    // There is at least one game, so front() exists; the chart shows game 0 only.
    if (!o.chart.empty() && !WriteFile(o.chart, sim::ProvinceChartSvg(results.front(), o.game.map))) return 1;
    return 0;
}
