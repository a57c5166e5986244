/*
 * Turns the lords' JSON files into checked C++ values, so that the game code can use them without
 * testing them again. Each loader parses one document, allows just the keys it expects and stops
 * at the first fault by throwing. LoadLordData runs the three loaders in turn and hands back a
 * result only when all of them succeed. ParsePerkDescription serves twice: LoadPerks uses it to
 * test a description, and LordGlobal uses it later to get the title and amount out of the same
 * text.
 */
#include "lords/lord_data.h"

#include "platform/float_chars.h"
#include "platform/json_reader.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace lords {
namespace {

using nlohmann::json;

// Everything read from one file goes through here so errors carry the file name.
using Reader = platform::JsonReader<LordDataError>;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Art names are relative paths below the art folder: no way out of it.
bool SafeArtName(const std::string& name) {
    // The name must not be empty here, because front() and back() are undefined on an empty
    // string. A backslash is refused because Windows treats it as a folder separator, which the
    // split at '/' below would not see.
    if (name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    // getline yields no empty last part for "perks/", so a trailing slash passes the loop and has
    // to be caught here.
    return name.back() != '/';
}

}  // namespace

// Splits at the first ';', so "Strong arm;5" gives the title "Strong arm" and the amount 0.5. A
// second ';' ends up in the number part and makes the parse fail. Both outputs are written only on
// success; after false they keep what the caller put in.
bool ParsePerkDescription(const std::string& description, std::string& title, float& amount) {
    const auto semi = description.find(';');
    if (semi == std::string::npos || semi == 0) return false;
    const std::string number = description.substr(semi + 1);
    float n = 0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    auto [ptr, ec] = platform::FloatFromChars(first, last, n);
    // ptr must reach the end, otherwise "5abc" would pass as 5.
    if (ec != std::errc() || ptr != last || number.empty() || !std::isfinite(n)) return false;
    title = description.substr(0, semi);
    amount = n * 0.1f;
    return true;
}

std::vector<std::string> LoadLordNames(const std::string& path) {
    Reader r(path);
    const json doc = r.ParseObject();
    r.OnlyKeys(doc, "the file", {"names"});
    const json& list = r.Array(r.Member(doc, "the file", "names"), "names");
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "name #" + std::to_string(i);
        std::string n = r.PrintableString(list[i], where);
        // size() counts bytes, so a name with non-ASCII letters in UTF-8 reaches the limit with
        // fewer characters.
        if (n.size() > kMaxLordNameLength)
            r.Fail(where + " " + Quote(n) + " is longer than " + std::to_string(kMaxLordNameLength) + " bytes");
        // rfind with position 0 looks at the very start only; the prefix further inside a name is
        // allowed.
        if (n.rfind(kEnemyPrefix, 0) == 0)
            r.Fail(where + " " + Quote(n) + " starts with the computer lords' prefix '" + kEnemyPrefix + "'");
        if (!seen.insert(n).second) r.Fail(where + " " + Quote(n) + " is listed twice");
        names.push_back(std::move(n));
    }
    if (names.size() < static_cast<size_t>(kMinLordNames))
        r.Fail("names holds " + std::to_string(names.size()) + " names, fewer than " + std::to_string(kMinLordNames));
    return names;
}

LordTemplate LoadLordTemplate(const std::string& path) {
    Reader r(path);
    const json doc = r.ParseObject();
    r.OnlyKeys(doc, "the lord template", {"coofIncrease"});
    LordTemplate t;
    // Below 1 a computer lord's level loop would never end; far above, spans overflow in a few levels.
    t.coofIncrease = r.NumberIn(r.Member(doc, "the lord template", "coofIncrease"), "coofIncrease", 1.0, 10.0);
    return t;
}

std::vector<PerkData> LoadPerks(const std::string& path, const std::string& artFolder) {
    Reader r(path);
    const json doc = r.ParseObject();
    r.OnlyKeys(doc, "the file", {"perks"});
    const json& list = r.Array(r.Member(doc, "the file", "perks"), "perks");
    // Sized up front so that each perk lands at the index equal to its key, whatever the order in
    // the file; `have` records which slots were really filled.
    std::vector<PerkData> perks(kPerkCount);
    std::vector<bool> have(kPerkCount, false);
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = "perk #" + std::to_string(i);
        const json& v = list[i];
        if (!v.is_object()) r.Fail(where + " must be an object");
        const int key = r.Int(r.Member(v, where, "key"), where + " key");
        // This must stay ahead of the uses of key as an index into `have` and `perks`.
        if (key < 0 || key >= kPerkCount)
            r.Fail(where + " key " + std::to_string(key) + " is outside 0.." + std::to_string(kPerkCount - 1));
        where = "perk " + std::to_string(key);
        if (have[key]) r.Fail(where + " is listed twice");
        r.OnlyKeys(v, where, {"key", "description", "picture"});
        PerkData p;
        p.key = key;
        p.description = r.PrintableString(r.Member(v, where, "description"), where + " description");
        std::string title;
        float amount = 0;
        if (!ParsePerkDescription(p.description, title, amount))
            r.Fail(where + " description " + Quote(p.description) + " is not \"title;number\"");
        p.picture = r.PrintableString(r.Member(v, where, "picture"), where + " picture");
        if (!SafeArtName(p.picture)) r.Fail(where + " picture " + Quote(p.picture) + " is not a plain art name");
        if (!artFolder.empty() && !std::filesystem::exists(std::filesystem::path(artFolder) / (p.picture + ".svg")))
            r.Fail(where + " picture " + Quote(p.picture) + " has no file " + p.picture + ".svg");
        perks[key] = std::move(p);
        have[key] = true;
    }
    // Keys out of range and repeated keys were refused above, so passing this loop means that each
    // key occurred exactly once.
    for (int k = 0; k < kPerkCount; ++k)
        if (!have[k]) r.Fail("perk " + std::to_string(k) + " is missing");
    return perks;
}

LordData LoadLordData(const std::string& folder, const std::string& artFolder) {
    const std::filesystem::path dir(folder);
    LordData d;
    d.names = LoadLordNames((dir / "names.json").string());
    d.lordTemplate = LoadLordTemplate((dir / "lord.json").string());
    d.perks = LoadPerks((dir / "perks.json").string(), artFolder);
    return d;
}

}  // namespace lords
