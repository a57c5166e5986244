// marchlands-battles: staged fought battles between armies of given compositions, for balancing
// the unit types and for tests. See README.md.
//   marchlands-battles table    [--budget B] [--battles N] ...   pure types and the mixed army, round robin
//   marchlands-battles trickle  [--battles N] ...                13 infantry one by one against 1 cavalryman
//   marchlands-battles forecast [--battles N] ...                random equal-value armies against the forecast
//   marchlands-battles fight --army A --vs B [--battles N] ...   one pairing, both sides in turn
// Exit status: 0 done (and, with --check, every band held), 1 a data file could not be read,
// 2 a usage error, 4 a band of --check broken (named).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "battles.h"

namespace {

using battles::Army;
using battles::Outcome;
using battles::Setup;

// Filled once from the command line, then shared by every mode. `budgets` and `techs` are the
// lists to run; main copies one entry at a time into `budget` and `tech`, and the run functions
// read only those two, apart from the list sizes that decide how a failure is labelled.
struct Options {
    std::string mode;
    int battles = 20;
    std::vector<int> budgets{2200};  // table, forecast: each in turn
    int budget = 2200;               // the one being run
    uint64_t seed = 1;
    // 0 stands for "not given", which the option's own range of 1 to 1024 cannot produce; main
    // then puts the core count here.
    int jobs = 0;
    std::string policy;  // empty: block for forecast, mirror otherwise
    float aspect = 16.0f / 9;
    float maxSeconds = 600;
    std::vector<int> techs{0};  // each in turn
    int tech = 0;               // the one being run
    bool lords = false;
    std::string army, vs;
    bool check = false;
    // The bands --check holds the figures to.
    double bandPure = 0.70;        // the most a pure type wins against any other army
    double bandMixedSlack = 0;     // the mixed army's share may trail the best pure one's by this
    double bandTrickle = 1.0;      // the least share the 13 infantry win
    double bandForecast = 0.70;    // the least share of battles won by the side the forecast names
    std::string csv;
    std::filesystem::path assets = ML_DATA_DIR;
};

// An unmatched name falls through to Mirror, which is how "mirror" itself is handled. The option
// check in main admits only mirror, line and block; RunTrickle sets OneByOne directly instead of
// coming through here.
battles::Policy PolicyOf(const std::string& p) {
    if (p == "line") return battles::Policy::Line;
    if (p == "one-by-one") return battles::Policy::OneByOne;
    if (p == "block") return battles::Policy::Block;
    return battles::Policy::Mirror;
}

// The SplitMix64 step: an add, then shifts and odd multiplications modulo 2^64. Each of these can
// be undone, so two different inputs never give the same result, and neighbouring inputs such as i
// and i + 1 give unrelated seeds. Changing a constant changes every battle a given --seed
// produces.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Fights every setup, `jobs` at once; outcomes in the setups' order.
std::vector<Outcome> FightAll(const std::vector<Setup>& setups, int jobs) {
    // Sized up front so that each worker writes only its own element: no lock is needed for the
    // outcomes, and their order does not depend on which battle finishes first.
    std::vector<Outcome> out(setups.size());
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::string error;
    auto work = [&] {
        // The atomic post-increment hands each index to exactly one thread. A thread that draws an
        // index past the end stops.
        for (size_t i = next++; i < setups.size(); i = next++) {
            try {
                out[i] = battles::Fight(setups[i]);
            } catch (const std::exception& e) {
                // Several workers may fail at about the same time; the lock guards the shared
                // text, and only the first message is kept.
                std::lock_guard<std::mutex> lock(errorLock);
                if (error.empty()) error = e.what();
                // Pushing the counter to the end stops further battles from starting; those
                // already running are still finished. The exception must be caught in here, as one
                // that leaves a thread's function ends the program.
                next = setups.size();
            }
        }
    };
    std::vector<std::thread> threads;
    // The calling thread fights too, so 8 jobs start 7 threads, and 1 job starts none.
    for (int j = 0; j < std::max(1, jobs) - 1; ++j) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    // Reported only after every thread has joined, since they use this function's locals. Whatever
    // was thrown goes on as a DataError, the type main catches.
    if (!error.empty()) throw battles::DataError(error);
    return out;
}

// The mixed army a computer player buys with `budget` (half infantry, then archers to three in
// ten, then cavalry); when the rule's soldier is not affordable, the cheapest one that is.
Army MixedArmy(int budget, const std::vector<int>& prices) {
    Army a;
    int left = budget;
    // Reads three prices, so the list must hold at least that many; main checks this before any
    // run. While `left` covers this price at least one type can be bought, so the fallback below
    // always finds one.
    const int cheapest = *std::min_element(prices.begin(), prices.begin() + 3);
    while (left >= cheapest) {
        const int n = a.Soldiers();
        int t;
        // The first six are infantry. At 6 soldiers infantry is no longer under half and archers
        // are under three in ten, so three archers follow; at 9 soldiers 3 * 10 < 9 * 3 is false
        // and the tenth is cavalry. Infantry comes up again at 13 soldiers, where 6 * 2 < 13.
        if (n < 6 || a.count[0] * 2 < n)
            t = 0;
        else if (a.count[1] * 10 < n * 3)
            t = 1;
        else
            t = 2;
        // The strict comparison in the search keeps the lower type number when two prices are
        // equal.
        if (prices[t] > left) {
            t = -1;
            for (int u = 0; u < 3; ++u)
                if (prices[u] <= left && (t < 0 || prices[u] < prices[t])) t = u;
        }
        a.count[t] += 1;
        left -= prices[t];
    }
    return a;
}

// As many soldiers of one type as come nearest to the budget (a studied price rarely divides it:
// 2200 coins at 280 buy 7 cavalry for 1960 or 8 for 2240).
Army PureArmy(int type, int budget, const std::vector<int>& prices) {
    Army a;
    // Adding half a price before the integer division rounds to the nearest count: (2200 + 140) /
    // 280 gives 8, so the army may cost a little more than the budget. The floor of 1 keeps an
    // army from being empty when one soldier costs more than twice the budget.
    a.count[type] = std::max(1, (budget + prices[type] / 2) / prices[type]);
    return a;
}

// Random weights over the three types, then soldiers drawn by them while the budget allows.
Army RandomArmy(std::mt19937_64& rng, int budget, const std::vector<int>& prices) {
    // Three exponential draws, taken relative to their sum, spread evenly over all possible mixes,
    // so armies leaning heavily on one type turn up as well as balanced ones. The braces fix the
    // order of the draws, which keeps a seeded run repeatable.
    std::exponential_distribution<double> e(1.0);
    double w[3] = {e(rng), e(rng), e(rng)};
    Army a;
    int left = budget;
    for (;;) {
        // Summed anew for each soldier, because types drop out as the money shrinks. When none is
        // affordable the sum stays 0 and the army is finished, with less than the cheapest price
        // left over.
        double total = 0;
        for (int t = 0; t < 3; ++t)
            if (prices[t] <= left) total += w[t];
        if (total <= 0) break;
        double pick = std::uniform_real_distribution<double>(0, total)(rng);
        int t = 0;
        // Walks the affordable weights until the pick falls inside one. With weights 0.5, 1.0 and
        // 0.5 and a pick of 1.2, infantry takes off 0.5 and the remaining 0.7 is below 1.0, so an
        // archer is drawn.
        for (; t < 3; ++t) {
            if (prices[t] > left) continue;
            if (pick < w[t]) break;
            pick -= w[t];
        }
        // Reached when rounding in the subtractions carries the pick past the last affordable
        // weight.
        if (t == 3) t = prices[0] <= left ? 0 : 1;
        a.count[t] += 1;
        left -= prices[t];
    }
    return a;
}

// The share with its Wilson interval, in whole percent: 15 of 20 gives "75% [53-89]". With no
// battles there is no share to show, hence the dash.
std::string Pct(int k, int n) {
    if (n == 0) return "-";
    const auto iv = battles::Wilson(k, n);
    return fmt::format("{:.0f}% [{:.0f}-{:.0f}]", 100.0 * k / n, 100 * iv.lo, 100 * iv.hi);
}

// Results seen from one army, whichever side it played. Each battle adds to `n` and to exactly one
// of `won`, `lost` and `unended`, so an unended battle lowers both armies' shares.
struct Tally {
    int n = 0, won = 0, lost = 0, unended = 0;
    double leftWhenWon = 0;  // share of the army's soldiers left, summed over its wins
    double seconds = 0;
    int crossings = 0, crossed = 0;
    void Add(const Outcome& o, bool asHuman, int soldiers) {
        ++n;
        seconds += o.seconds;
        // Outcome names sides, not armies: 1 is the human side and 2 the enemy. This turns the
        // army's side in this battle into that code.
        const int me = asHuman ? 1 : 2;
        if (o.winner == 0) {
            ++unended;
        } else if (o.winner == me) {
            ++won;
            leftWhenWon += static_cast<double>(asHuman ? o.humanLeft : o.enemyLeft) / std::max(1, soldiers);
        } else {
            ++lost;
        }
        // `crossings` are this army's own and `crossed` are its opponent's, so both swap along
        // with the side.
        crossings += asHuman ? o.humanCrossings : o.enemyCrossings;
        crossed += asHuman ? o.enemyCrossings : o.humanCrossings;
    }
};

// Broken bands are gathered instead of ending the run, so that every table is still printed. They
// are recorded without --check too; main only acts on them when it is given.
struct Failures {
    std::vector<std::string> list;
    void Expect(bool ok, const std::string& what) {
        if (!ok) list.push_back(what);
    }
};

// The settings all battles of a run have in common. The caller still has to fill in both armies,
// the attacker and the seed, else the battle runs with Setup's defaults and two empty armies.
Setup Base(const Options& o) {
    Setup s;
    s.policy = PolicyOf(o.policy);
    s.maxSeconds = o.maxSeconds;
    s.tech = o.tech;
    s.lords = o.lords;
    s.aspect = o.aspect;
    s.assets = o.assets;
    return s;
}

// `n` battles of a against b with a as the human side, then n with b as the human side; the
// human side attacks in every other battle.
std::vector<Setup> BothWays(const Options& o, const Army& a, const Army& b, int n, uint64_t salt) {
    // The order is part of the contract: TallyOf and the loops that tally b take the first n
    // outcomes as a's battles on the human side and the next n as b's.
    std::vector<Setup> v;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < n; ++i) {
            Setup s = Base(o);
            s.human = side == 0 ? a : b;
            s.enemy = side == 0 ? b : a;
            // Restarts with each side, so with an even n both armies attack equally often from
            // either side.
            s.humanAttacks = i % 2 == 0;
            // The seed comes from the run's seed, the pairing's salt, the side and the battle's
            // number, and not from the thread or the number of jobs, so a battle can be repeated
            // exactly. Budget and studies are left out: a pairing meets the same seeds at each of
            // them.
            s.seed = Mix(o.seed ^ Mix(salt * 1000003 + side * 7919 + i));
            v.push_back(s);
        }
    return v;
}

// How often each side's lord took the field.
void PrintLords(const std::vector<Outcome>& out) {
    // These count sides and not armies A and B, as BothWays lets each army play both sides.
    int human = 0, enemy = 0;
    for (const auto& r : out) {
        human += r.humanLord;
        enemy += r.enemyLord;
    }
    fmt::print("\nLords on the field: the human side's in {} of {} battles, the enemy's in {}.\n", human, out.size(),
               enemy);
}

// a's tally over BothWays' outcomes.
Tally TallyOf(const std::vector<Outcome>& out, size_t from, int n, const Army& a, const Army& b) {
    // `from` is where the pairing's block of 2 * n outcomes starts; the block must be in BothWays'
    // order.
    Tally t;
    for (int i = 0; i < 2 * n; ++i) {
        const bool aHuman = i < n;
        t.Add(out[from + i], aHuman, a.Soldiers());
    }
    (void)b;
    return t;
}

void CsvRows(FILE* csv, const std::vector<Setup>& setups, const std::vector<Outcome>& out) {
    // No file was asked for.
    if (!csv) return;
    for (size_t i = 0; i < setups.size(); ++i) {
        const auto& s = setups[i];
        const auto& r = out[i];
        // The columns must stay in the order of the header main writes. Winner and forecast share
        // one code, 1 human and 2 enemy, with winner 0 for an unended battle. The cause is free
        // text, so it is quoted to keep a comma in it from splitting the column.
        fmt::print(csv, "{},{},{},{},{},{},{},{},{:.1f},{},{},\"{}\",{},{}\n", s.seed, s.human.Text(), s.enemy.Text(),
                   s.humanAttacks ? "human" : "enemy", r.winner, r.forecastHuman ? 1 : 2, r.humanLeft, r.enemyLeft,
                   r.seconds, r.humanCrossings, r.enemyCrossings, r.cause, r.humanLord ? 1 : 0, r.enemyLord ? 1 : 0);
    }
}

// One line of the summary over budgets and studies.
struct TableSummary {
    int budget = 0, tech = 0;
    double share[4] = {0, 0, 0, 0};  // infantry, archers, cavalry, mixed
    std::string worst;               // the pure type's best pairing, "archers 62% vs cavalry"
    double worstShare = 0;
};

// What a band's failure is called: the budget and the studies, when more than one is run.
std::string Where(const Options& o) {
    // With a single budget and a single study count there is nothing to tell apart. Otherwise the
    // text starts with a space, as it is appended straight to a message: " (1100 coins, 2
    // skills)".
    if (o.budgets.size() <= 1 && o.techs.size() <= 1) return "";
    return fmt::format(" ({} coins, {} skills)", o.budget, o.tech);
}

TableSummary RunTable(const Options& o, const std::vector<int>& prices, FILE* csv, Failures& fails) {
    // The positions matter: 0 to 2 match the unit type numbers and 3 is the mixed army. The band
    // checks and TableSummary's `share` rely on this order.
    const std::vector<std::pair<std::string, Army>> armies = {
        {"infantry", PureArmy(0, o.budget, prices)},
        {"archers", PureArmy(1, o.budget, prices)},
        {"cavalry", PureArmy(2, o.budget, prices)},
        {"mixed", MixedArmy(o.budget, prices)},
    };
    fmt::print("## Pure types and the mixed army, {} coins each, policy {}{}{}\n\n", o.budget, o.policy,
               o.tech ? fmt::format(", {} skills studied", o.tech) : std::string(),
               o.lords ? ", a new lord on each side" : "");
    fmt::print("Prices: {} / {} / {} coins.\n\n", prices[0], prices[1], prices[2]);
    for (const auto& [name, a] : armies) fmt::print("- {}: {} ({} coins)\n", name, a.Text(), a.Value(prices));
    fmt::print("\n{} battles per pairing, half with each army on the human side.\n\n", 2 * o.battles);
    std::vector<Setup> setups;
    std::vector<std::pair<int, int>> pairs;
    // Six pairings, each army against every other once. All their battles go into one list, so
    // that the threads need not wait at the end of each pairing.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            pairs.emplace_back(i, j);
            // i * 4 + j differs for every pairing (1, 2, 3, 6, 7, 11), which gives each its own
            // seeds.
            const auto v = BothWays(o, armies[i].second, armies[j].second, o.battles, i * 4 + j);
            setups.insert(setups.end(), v.begin(), v.end());
        }
    const auto out = FightAll(setups, o.jobs);
    CsvRows(csv, setups, out);
    fmt::print("| A | B | A wins (95% interval) | B wins | unended | A left when A wins | B left when B wins | "
               "seconds | crossings A / B |\n|---|---|---|---|---|---|---|---|---|\n");
    std::vector<int> won(4, 0), played(4, 0);
    TableSummary sum;
    sum.budget = o.budget;
    sum.tech = o.tech;
    for (size_t p = 0; p < pairs.size(); ++p) {
        const auto [i, j] = pairs[p];
        const Army& a = armies[i].second;
        const Army& b = armies[j].second;
        // Pairing p owns 2 * battles outcomes in a row: at 20 battles, pairing 2 reads outcomes 80
        // to 119.
        const Tally ta = TallyOf(out, p * 2 * o.battles, o.battles, a, b);
        Tally tb;
        // TallyOf takes its army to be the human side in the first half. For b it is the second
        // half, so its tally is made here.
        for (int k = 0; k < 2 * o.battles; ++k) tb.Add(out[p * 2 * o.battles + k], k >= o.battles, b.Soldiers());
        fmt::print("| {} | {} | {} | {} | {} | {:.0f}% | {:.0f}% | {:.0f} | {:.1f} / {:.1f} |\n", armies[i].first,
                   armies[j].first, Pct(ta.won, ta.n), Pct(tb.won, tb.n), ta.unended,
                   ta.won ? 100 * ta.leftWhenWon / ta.won : 0.0, tb.won ? 100 * tb.leftWhenWon / tb.won : 0.0,
                   ta.seconds / std::max(1, ta.n), static_cast<double>(ta.crossings) / std::max(1, ta.n),
                   static_cast<double>(ta.crossed) / std::max(1, ta.n));
        // Each army meets three others, so at 20 battles per side each has played 120 in the end.
        won[i] += ta.won;
        won[j] += tb.won;
        played[i] += ta.n;
        played[j] += tb.n;
        // Bands: no pure type above 70 % against another army (checked loosely on a sample).
        for (auto [me, t] : {std::pair{i, ta}, std::pair{j, tb}}) {
            // The mixed army is held to a band of its own, after the loop.
            if (me >= 3) continue;
            const std::string& other = armies[me == i ? j : i].first;
            // The tiny allowance keeps rounding in the product from failing an exact hit: at 0.70
            // and 40 battles, 28 wins pass and 29 do not.
            fails.Expect(t.won <= o.bandPure * t.n + 1e-9,
                         fmt::format("{} won {} of {} against {}{}", armies[me].first, t.won, t.n, other, Where(o)));
            const double share = static_cast<double>(t.won) / std::max(1, t.n);
            // The test for an empty text lets the first pure result in even at a share of 0, so
            // the summary always has a pairing to name.
            if (sum.worst.empty() || share > sum.worstShare) {
                sum.worstShare = share;
                sum.worst = fmt::format("{} {:.0f}% vs {}", armies[me].first, 100 * share, other);
            }
        }
    }
    if (o.lords) PrintLords(out);
    fmt::print("\n| army | share of its battles won (95% interval) |\n|---|---|\n");
    for (int i = 0; i < 4; ++i) {
        fmt::print("| {} | {} |\n", armies[i].first, Pct(won[i], played[i]));
        sum.share[i] = static_cast<double>(won[i]) / std::max(1, played[i]);
    }
    fmt::print("\n");
    int bestPure = 0;
    for (int i = 0; i < 3; ++i) bestPure = std::max(bestPure, won[i]);
    // Win counts can be compared directly because all four armies played equally many battles. A
    // slack of 0.05 over 120 battles lets the mixed army have 6 wins fewer than the best pure
    // type.
    fails.Expect(won[3] + o.bandMixedSlack * played[3] + 1e-9 >= bestPure,
                 fmt::format("the mixed army won {} of {}, the best pure type {}{}", won[3], played[3], bestPure,
                             Where(o)));
    return sum;
}

void PrintSummary(const std::vector<TableSummary>& rows) {
    fmt::print("## Summary: share of its battles each army won\n\n| coins | skills | infantry | archers | cavalry | "
               "mixed | a pure type's best pairing |\n|---|---|---|---|---|---|---|\n");
    for (const auto& r : rows)
        fmt::print("| {} | {} | {:.0f}% | {:.0f}% | {:.0f}% | {:.0f}% | {} |\n", r.budget, r.tech, 100 * r.share[0],
                   100 * r.share[1], 100 * r.share[2], 100 * r.share[3], r.worst);
    fmt::print("\n");
}

int RunTrickle(const Options& o, FILE* csv, Failures& fails) {
    Army inf, cav;
    inf.count[0] = 13;
    cav.count[2] = 1;
    std::vector<Setup> setups;
    for (int i = 0; i < o.battles; ++i) {
        Setup s = Base(o);
        // Set after Base, so --policy and --lords have no effect on this mode: a lord would be one
        // more fighter on each side.
        s.policy = battles::Policy::OneByOne;
        s.lords = false;
        s.human = inf;
        s.enemy = cav;
        s.humanAttacks = i % 2 == 0;
        s.seed = Mix(o.seed ^ Mix(777 + i));
        setups.push_back(s);
    }
    const auto out = FightAll(setups, o.jobs);
    CsvRows(csv, setups, out);
    Tally t;
    int sent = 0;
    for (const auto& r : out) {
        t.Add(r, true, inf.Soldiers());
        // Adds up the infantry missing at the end of won battles only. Two wins with 9 and 7 men
        // left add 4 and 6, which prints as 5.0 lost per win.
        if (r.winner == 1) sent += 13 - r.humanLeft;
    }
    fmt::print("## 13 infantry sent one by one against 1 cavalryman{}\n\n",
               o.tech ? fmt::format(", {} skills studied", o.tech) : std::string());
    fmt::print("| battles | infantry win (95% interval) | cavalry wins | unended | infantry lost when they win | "
               "seconds |\n|---|---|---|---|---|---|\n");
    fmt::print("| {} | {} | {} | {} | {:.1f} | {:.0f} |\n\n", t.n, Pct(t.won, t.n), t.lost, t.unended,
               t.won ? static_cast<double>(sent) / t.won : 0.0, t.seconds / std::max(1, t.n));
    // At the default band of 1 every battle has to be won; an unended one breaks it just as a lost
    // one does.
    fails.Expect(t.won + 1e-9 >= o.bandTrickle * t.n,
                 fmt::format("the 13 infantry won {} of {} against one cavalryman{}", t.won, t.n,
                             o.techs.size() > 1 ? fmt::format(" ({} skills)", o.tech) : std::string()));
    return 0;
}

int RunForecast(const Options& o, const std::vector<int>& prices, FILE* csv, Failures& fails) {
    std::vector<Setup> setups;
    // One generator draws all the armies in sequence before any battle starts, so they depend on
    // the seed, the budget and the prices but not on the number of jobs.
    std::mt19937_64 rng(Mix(o.seed ^ 0xF0CA57));
    const int cheapest = *std::min_element(prices.begin(), prices.begin() + 3);
    for (int i = 0; i < o.battles; ++i) {
        // Both armies of a pair get the same purse, drawn evenly from half to twice the budget:
        // 1100 to 4400 coins for 2200. Their values can still differ by the change each could not
        // spend.
        const int budget = std::uniform_int_distribution<int>(o.budget / 2, o.budget * 2)(rng);
        Setup s = Base(o);
        s.human = RandomArmy(rng, budget, prices);
        s.enemy = RandomArmy(rng, budget, prices);
        s.humanAttacks = i % 2 == 0;
        s.seed = Mix(o.seed ^ Mix(5000 + i));
        (void)cheapest;
        setups.push_back(s);
    }
    const auto out = FightAll(setups, o.jobs);
    CsvRows(csv, setups, out);
    int agree = 0, decided = 0, ties = 0, tieAgree = 0;
    struct Bucket {
        int n = 0, agree = 0;
    };
    std::map<int, Bucket> byGap;  // by the difference in soldiers
    std::vector<size_t> disagree;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto& r = out[i];
        // An unended battle has no winner to hold the forecast against, so it is left out of every
        // share below.
        if (r.winner == 0) continue;
        ++decided;
        // Right when both name the human side or both name the enemy side.
        const bool ok = (r.winner == 1) == r.forecastHuman;
        agree += ok;
        const int gap = std::abs(setups[i].human.Soldiers() - setups[i].enemy.Soldiers());
        if (gap == 0) {
            ++ties;
            tieAgree += ok;
        }
        // Differences of six or more share the last row; the map prints the rows from the smallest
        // gap up.
        auto& b = byGap[std::min(gap, 6)];
        ++b.n;
        b.agree += ok;
        if (!ok) disagree.push_back(i);
    }
    fmt::print("## The forecast against the fought battle, {} random equal-value pairs ({} to {} coins), policy {}\n\n",
               o.battles, o.budget / 2, o.budget * 2, o.policy);
    fmt::print("The side the forecast names won {} of {} decided battles: {}; unended {}.\n\n", agree, decided,
               Pct(agree, decided), static_cast<int>(out.size()) - decided);
    fmt::print("| soldiers more on one side | battles | forecast right |\n|---|---|---|\n");
    for (const auto& [gap, b] : byGap)
        fmt::print("| {}{} | {} | {} |\n", gap, gap == 6 ? " or more" : (gap == 0 ? " (the defender named)" : ""), b.n,
                   Pct(b.agree, b.n));
    fmt::print("\nWhere they disagree (human army, enemy army, the named side, the winner):\n\n");
    int shown = 0;
    for (size_t i : disagree) {
        // Forty pairs are listed at most: with 45 disagreements the list ends in "5 more".
        if (++shown > 40) {
            fmt::print("- ... {} more\n", disagree.size() - 40);
            break;
        }
        const auto& s = setups[i];
        fmt::print("- {} ({} coins) vs {} ({} coins), human {}: named {}, won {} ({})\n", s.human.Text(),
                   s.human.Value(prices), s.enemy.Text(), s.enemy.Value(prices), s.humanAttacks ? "attacks" : "defends",
                   out[i].forecastHuman ? "human" : "enemy", out[i].winner == 1 ? "human" : "enemy", out[i].cause);
    }
    fmt::print("\n");
    (void)ties;
    (void)tieAgree;
    // With no decided battle both sides of the comparison are 0 and the band holds.
    fails.Expect(agree + 1e-9 >= o.bandForecast * decided,
                 fmt::format("the forecast named the winner of {} of {} battles{}", agree, decided, Where(o)));
    return 0;
}

int RunFight(const Options& o, const std::vector<int>& prices, FILE* csv) {
    // main has already parsed both texts once, so a badly written army has been turned away before
    // this point, where std::invalid_argument would not be caught.
    const Army a = battles::ParseArmy(o.army);
    const Army b = battles::ParseArmy(o.vs);
    const auto setups = BothWays(o, a, b, o.battles, 99);
    const auto out = FightAll(setups, o.jobs);
    CsvRows(csv, setups, out);
    const Tally ta = TallyOf(out, 0, o.battles, a, b);
    Tally tb;
    for (int k = 0; k < 2 * o.battles; ++k) tb.Add(out[k], k >= o.battles, b.Soldiers());
    fmt::print("| A | B | A wins (95% interval) | B wins | unended | A left when A wins | B left when B wins | "
               "seconds |\n|---|---|---|---|---|---|---|---|\n");
    fmt::print("| {} ({}) | {} ({}) | {} | {} | {} | {:.0f}% | {:.0f}% | {:.0f} |\n", a.Text(), a.Value(prices),
               b.Text(), b.Value(prices), Pct(ta.won, ta.n), Pct(tb.won, tb.n), ta.unended,
               ta.won ? 100 * ta.leftWhenWon / ta.won : 0.0, tb.won ? 100 * tb.leftWhenWon / tb.won : 0.0,
               ta.seconds / std::max(1, ta.n));
    if (o.lords) PrintLords(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Staged fought battles between armies of given compositions.", "marchlands-battles"};
    // Exactly one mode per call, so all the modes can bind their options to the same `o`.
    app.require_subcommand(1);
    auto common = [&](CLI::App* c) {
        c->add_option("--battles", o.battles, "Battles per pairing and side (table, fight) or in all, 1 to 100000")
            ->check(CLI::Range(1, 100000));
        c->add_option("--seed", o.seed, "Seed of the run (default 1)");
        c->add_option("--jobs", o.jobs, "Battles fought at once, 1 to 1024 (default: the core count)")
            ->check(CLI::Range(1, 1024));
        c->add_option("--policy", o.policy,
                      "The human side's policy: mirror, line or block (default: block for forecast, mirror "
                      "otherwise)")
            ->check(CLI::IsMember({"mirror", "line", "block"}));
        c->add_option("--aspect", o.aspect, "Screen width / height, 1 to 3 (default 16/9)")->check(CLI::Range(1.0, 3.0));
        c->add_option("--max-seconds", o.maxSeconds, "Battle time after which a battle counts as unended (default 600)")
            ->check(CLI::Range(10.0, 100000.0));
        c->add_option("--tech", o.techs,
                      "Both sides have studied the first N skills of the computer players' queue (0); a list "
                      "like 0,2,4 runs each in turn")
            ->delimiter(',')
            ->check(CLI::Range(0, 1000));
        c->add_flag("--lords", o.lords, "Each army gets a new lord, as recruiting one gives him (not in trickle)");
        c->add_option("--csv", o.csv, "CSV file: one row per battle");
        c->add_option("--assets", o.assets, "Folder of the game data (default: the built-in one)");
        c->add_flag("--check", o.check, "Exit 4 when a figure leaves its band");
    };
    auto* table = app.add_subcommand("table", "The pure types and the mixed army of equal value, round robin");
    auto* trickle = app.add_subcommand("trickle", "13 infantry sent one by one against one cavalryman");
    auto* forecast = app.add_subcommand("forecast", "Random equal-value armies: the forecast against the fight");
    auto* fight = app.add_subcommand("fight", "One pairing, each army on the human side in turn");
    for (auto* c : {table, trickle, forecast, fight}) common(c);
    // Only these two take a budget list. The others keep the default single entry, so main's
    // budget loop passes once for them and does nothing.
    for (auto* c : {table, forecast})
        c->add_option("--budget", o.budgets,
                      "Coins per army (forecast: from half to twice this), 300 to 100000; a list like "
                      "1100,2200,4400 runs each in turn")
            ->delimiter(',')
            ->check(CLI::Range(300, 100000));
    table->add_option("--band-pure", o.bandPure, "--check: most a pure type may win against another army (0.70)");
    table->add_option("--band-mixed-slack", o.bandMixedSlack,
                      "--check: how far the mixed army's share may trail the best pure one's (0)");
    trickle->add_option("--band", o.bandTrickle, "--check: least share the infantry must win (1)");
    forecast->add_option("--band", o.bandForecast, "--check: least share the named side must win (0.70)");
    fight->add_option("--army", o.army, "Army A, like 20i, 8c or 6i+7a+3c")->required();
    fight->add_option("--vs", o.vs, "Army B")->required();
    // CLI11 reports --help through an exception as well, with exit code 0: its text goes to
    // standard output. Every real usage error is folded into status 2, whatever code the library
    // gives it.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        if (code == 0) {
            std::cout << out.str();
            return 0;
        }
        std::cerr << err.str() << "\n" << app.help();
        return 2;
    }
    // Can only be settled after parsing, as the default depends on the mode chosen.
    if (o.policy.empty()) o.policy = forecast->parsed() ? "block" : "mirror";
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    FILE* csv = nullptr;
    try {
        // Checked before the CSV file is opened, so that a mistyped army is a usage error and does
        // not empty an existing file.
        if (fight->parsed()) {
            battles::ParseArmy(o.army);
            battles::ParseArmy(o.vs);
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    // Opened before the first battle, so an unwritable path is reported at once and not after a
    // long run.
    if (!o.csv.empty()) {
        csv = std::fopen(o.csv.c_str(), "w");
        if (!csv) {
            std::cerr << "cannot write " << o.csv << "\n";
            return 1;
        }
        fmt::print(csv, "seed,human,enemy,attacker,winner,forecast,human_left,enemy_left,seconds,human_crossings,"
                        "enemy_crossings,cause,human_lord,enemy_lord\n");
    }
    Failures fails;
    try {
        std::vector<TableSummary> summary;
        // Studies form the outer loop because prices depend on them and not on the budget; reading
        // them sets up a whole campaign, so it is done once per study count.
        for (const int tech : o.techs) {
            o.tech = tech;
            // Equal value at the prices the studies give.
            const auto prices = battles::Prices(o.assets, tech);
            // The army builders and the tables index prices 0 to 2 without looking at the size.
            if (prices.size() < 3) throw battles::DataError("the records name fewer than three prices");
            if (trickle->parsed()) RunTrickle(o, csv, fails);
            if (fight->parsed()) RunFight(o, prices, csv);
            for (const int budget : o.budgets) {
                o.budget = budget;
                if (table->parsed()) summary.push_back(RunTable(o, prices, csv, fails));
                if (forecast->parsed()) RunForecast(o, prices, csv, fails);
            }
        }
        // A single row would only repeat the table above it.
        if (summary.size() > 1) PrintSummary(summary);
    } catch (const battles::DataError& e) {
        std::cerr << e.what() << "\n";
        if (csv) std::fclose(csv);
        return 1;
    }
    if (csv) std::fclose(csv);
    // Puts the whole report out before the band messages, which go to the unbuffered standard
    // error.
    std::fflush(stdout);
    if (o.check && !fails.list.empty()) {
        for (const auto& f : fails.list) std::cerr << "out of band: " << f << "\n";
        return 4;
    }
    return 0;
}
