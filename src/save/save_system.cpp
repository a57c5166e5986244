/*
 * Turns a running campaign into the nineteen NRBF messages of the save file and back. Saving runs
 * Collect, which copies the scene into the lists SaveSystem inherits from SaveLists, then Check,
 * then ToMessages, the encoder and an atomic write. Loading runs the other way: the bytes are
 * decoded, FromMessages tests count and shapes, Check holds the values against the scene, and only
 * then does Apply change the scene. Check guards both directions, and Apply relies on it for its
 * indexing. A file that cannot be loaded is renamed beside itself, so a later save does not write
 * over it.
 */
#include "save/save_system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include <fmt/format.h>

#include "campaign/army.h"
#include "campaign/computer_turn.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/render.h"
#include "tech/skill.h"

namespace save {

namespace fs = std::filesystem;
using campaign::Army;
using campaign::Province;

namespace {

// Indexed by message number minus one, in file order; used for error texts only, since the names
// are not written to the file.
constexpr const char* kMessageNames[kMessageCount] = {
    "MapColorSave", "ProvincesOwn", "ArmyOwn", "ArmyProvince", "ArmyOrganization", "LordOwn",
    "LordName", "LordsParametr", "KaznaList", "IsActiveList", "IsUpgradeList",
    "SkillParamGrantListSave", "FormationList", "PartsOfBodyDictSave", "QueueSkillnotStudiesSave",
    "TechLevelSave", "WaitTechSave", "CostListSave", "StatisticSave"};

// The shape expected of each message, in the same order as kMessageNames. FromMessages compares
// against this table before any value is taken out of its variant, so it must agree with what
// ToMessages emplaces.
constexpr nrbf::Shape kShapes[kMessageCount] = {
    nrbf::Shape::ListInt,      nrbf::Shape::ListInt,      nrbf::Shape::ListInt,
    nrbf::Shape::ListString,   nrbf::Shape::ListListInt,  nrbf::Shape::ListInt,
    nrbf::Shape::ListString,   nrbf::Shape::ListListFloat, nrbf::Shape::ListInt,
    nrbf::Shape::ListBool,     nrbf::Shape::ListBool,     nrbf::Shape::ListListListFloat,
    nrbf::Shape::ListInt,      nrbf::Shape::ListListDict, nrbf::Shape::ListInt,
    nrbf::Shape::ListInt,      nrbf::Shape::ListInt,      nrbf::Shape::ListListInt,
    nrbf::Shape::ListInt};

constexpr int kStatisticCount = 5;
// Highest unit code Check accepts in an army; it equals kLordCode, so a new unit type above 3 is
// refused until this is raised.
constexpr int kUnitCodeMax = 3;
// The unit code that stands for a lord among an army's units. Check allows it at most once per
// army and demands it wherever a lord is recorded.
constexpr int kLordCode = 3;

// Makes a list as .NET's copying constructor would: three entries give capacity 3 and version 0,
// where three calls of Add would give capacity 4 and version 3. The difference shows in the
// written bytes.
template <class T>
std::shared_ptr<nrbf::List<T>> CopiedPtr(const std::vector<T>& v) {
    return std::make_shared<nrbf::List<T>>(nrbf::Copied(std::vector<T>(v)));
}

// A list filled entry by entry with make(entry) of every entry of `source`.
template <class Source, class Make>
auto FreshOf(const std::vector<Source>& source, Make make) {
    // The call inside decltype is never evaluated, so an empty source is fine here and simply
    // yields an empty list.
    std::vector<decltype(make(source.front()))> items;
    for (const Source& s : source) items.push_back(make(s));
    return nrbf::Fresh(std::move(items));
}

// A dictionary made by the copying constructor from its pairs.
std::shared_ptr<nrbf::Dict> CopiedDictPtr(const std::vector<std::pair<std::string, int32_t>>& pairs) {
    return std::make_shared<nrbf::Dict>(nrbf::CopiedDict(pairs));
}

// Message 0 means the file as a whole, and an empty field means the message as a whole;
// LoadError::Text words both cases.
LoadError Err(int message, std::string field, std::string what) {
    return LoadError{message, std::move(field), std::move(what)};
}
// Positions in error texts are zero-based, unlike message numbers, which start at 1.
std::string Entry(size_t i) { return fmt::format("entry {}", i); }
std::string Entry(size_t i, size_t j) { return fmt::format("entry {}.{}", i, j); }
std::string Entry(size_t i, size_t j, size_t k) { return fmt::format("entry {}.{}.{}", i, j, k); }

// Readers of one message's value: false when an entry is null.
bool Read(const nrbf::IntList& l, std::vector<int32_t>& out, LoadError&, int) {
    // Only the items are kept. Capacity and version are dropped, and ToMessages makes them anew
    // when the lists are next written.
    out = l.Items;
    return true;
}
bool Read(const nrbf::BoolList& l, std::vector<bool>& out, LoadError&, int) {
    out.assign(l.Items.begin(), l.Items.end());
    return true;
}
// The codec can hold a null string but SaveLists cannot, so a null entry is an error and not an
// empty string.
bool Read(const nrbf::StringList& l, std::vector<std::string>& out, LoadError& e, int n) {
    out.clear();
    for (size_t i = 0; i < l.Items.size(); ++i) {
        if (!l.Items[i]) {
            e = Err(n, Entry(i), "is null");
            return false;
        }
        out.push_back(*l.Items[i]);
    }
    return true;
}
template <class T>
bool Read(const nrbf::List<std::shared_ptr<nrbf::List<T>>>& l, std::vector<std::vector<T>>& out, LoadError& e, int n) {
    out.clear();
    for (size_t i = 0; i < l.Items.size(); ++i) {
        if (!l.Items[i]) {
            e = Err(n, Entry(i), "is null");
            return false;
        }
        // Copies the inner items, so a list object shared by several entries becomes separate,
        // equal vectors here.
        out.push_back(l.Items[i]->Items);
    }
    return true;
}
// Two levels of lists: entry i.t is what `inner` takes of the list or dictionary there.
template <class T, class Out, class Inner>
bool ReadNested(const nrbf::List<std::shared_ptr<nrbf::List<std::shared_ptr<T>>>>& l, Out& out, LoadError& e, int n,
                Inner inner) {
    out.clear();
    for (size_t i = 0; i < l.Items.size(); ++i) {
        if (!l.Items[i]) {
            e = Err(n, Entry(i), "is null");
            return false;
        }
        // The reference stays valid through the inner loop because `out` itself grows only at the
        // next outer step.
        auto& rec = out.emplace_back();
        const auto& types = l.Items[i]->Items;
        for (size_t t = 0; t < types.size(); ++t) {
            if (!types[t]) {
                e = Err(n, Entry(i, t), "is null");
                return false;
            }
            rec.push_back(inner(*types[t]));
        }
    }
    return true;
}
bool Read(const nrbf::FloatListListList& l, std::vector<std::vector<std::vector<float>>>& out, LoadError& e, int n) {
    return ReadNested(l, out, e, n, [](const nrbf::FloatList& f) { return f.Items; });
}
bool Read(const nrbf::DictListList& l,
          std::vector<std::vector<std::vector<std::pair<std::string, int32_t>>>>& out, LoadError& e, int n) {
    return ReadNested(l, out, e, n, [](const nrbf::Dict& d) { return d.Pairs; });
}

// `n` is the 1-based message number. std::get throws if the message holds another shape, so this
// may run only after FromMessages has compared the shapes.
template <class Value, class Out>
bool ReadMessage(const std::vector<nrbf::Message>& ms, int n, Out& out, LoadError& e) {
    return Read(std::get<Value>(ms[static_cast<size_t>(n - 1)]), out, e, n);
}

// The time is in UTC, so names made on one machine do not jump with its time zone or daylight
// saving. The text has 15 characters, which fits the buffer with its terminator.
std::string Timestamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves `file` beside itself under a new name with the time, never over another file.
std::optional<fs::path> MoveAside(const fs::path& file) {
    const std::string stamp = Timestamp();
    // The first name tried carries only the time; after that come the endings -1 to -99. With all
    // hundred taken it gives up and the file stays where it was.
    for (int n = 0; n < 100; ++n) {
        fs::path to = file.parent_path() /
                      (n == 0 ? fmt::format("saveData-unreadable-{}.data", stamp)
                              : fmt::format("saveData-unreadable-{}-{}.data", stamp, n));
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as a taken name. The
        // test must come before the rename, because a POSIX rename silently replaces an existing
        // target.
        if (fs::exists(fs::symlink_status(to, ec))) continue;
        fs::rename(file, to, ec);
        if (!ec) return to;
        // A failed rename ends the search: a missing permission, for example, would fail for the
        // other names as well.
        return std::nullopt;
    }
    return std::nullopt;
}

// Temporaries of a write that was cut short (the atomic write names them "<file>.tmp-<16 hex>").
void RemoveStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    const std::string prefix = file.filename().string() + ".tmp-";
    // The error-code forms keep a missing or unreadable folder from throwing; the loop then just
    // ends.
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length is tested first, so the name is known to reach past the prefix. For a file
        // "x.data" the prefix "x.data.tmp-" has 11 characters, and only names of exactly 27 go on
        // to the digit test.
        if (name.size() != prefix.size() + 16 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // The cast matters: isxdigit is undefined for negative values, which a plain char can take
        // for bytes outside ASCII.
        if (!std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        // A separate error code, since the loop condition tests `ec`: one file that cannot be
        // removed must not stop the rest.
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

}  // namespace

fs::path SaveFilePath(const fs::path& dataFolder) { return dataFolder / kSaveFileName; }
// The empty folder is tested first because joining it with the file name would give a relative
// path, looked up in the working directory.
bool SaveFileExists(const fs::path& dataFolder) {
    return !dataFolder.empty() && platform::FileExists(SaveFilePath(dataFolder));
}

// Accepts any number: 0 and numbers out of range give "file" instead of reading past the table.
const char* MessageName(int n) { return n >= 1 && n <= kMessageCount ? kMessageNames[n - 1] : "file"; }

// Message 4 with field "entry 2" and what "is null" reads "message 4 (ArmyProvince), entry 2: is
// null"; message 0 with no field reads "the file: is empty".
std::string LoadError::Text() const {
    std::string where = message ? fmt::format("message {} ({})", message, MessageName(message)) : "the file";
    if (!field.empty()) where += ", " + field;
    return where + ": " + what;
}

// Builds the messages with the capacities and versions .NET collections would have had after the
// same operations: Fresh for lists filled by Add, Copied for lists made from another collection.
// Choosing the other helper keeps the values but changes the bytes.
std::vector<nrbf::Message> ToMessages(const SaveLists& d) {
    using namespace nrbf;
    std::vector<Message> ms;
    ms.reserve(kMessageCount);
    auto strings = [](const std::vector<std::string>& v) {
        return Fresh(std::vector<std::optional<std::string>>(v.begin(), v.end()));
    };
    // Every army without a lord refers to the one empty list; a lord's values were added one by one.
    auto none = std::make_shared<FloatList>();
    auto lord = [&](const std::vector<float>& p) {
        return p.empty() ? none : std::make_shared<FloatList>(Fresh(std::vector<float>(p)));
    };
    // A copy of the treasuries whose entry 0 was then set to the turn.
    IntList kazna = Copied(std::vector<int32_t>(d.KaznaList));
    // Copied leaves the version at 0, and one assignment through a .NET list's indexer raises it
    // by one.
    if (!kazna.Items.empty()) kazna.Version = 1;
    // The two outer levels count as grown by Add, while the innermost lists of floats count as
    // copies with capacity equal to their count.
    auto grants = [](const std::vector<std::vector<float>>& rec) {
        return std::make_shared<FloatListList>(FreshOf(rec, CopiedPtr<float>));
    };
    auto parts = [](const std::vector<std::vector<std::pair<std::string, int32_t>>>& rec) {
        return std::make_shared<DictList>(FreshOf(rec, CopiedDictPtr));
    };

    // The order of these lines is the file format: the n-th one is message n and must match
    // kShapes and the numbers in FromMessages. A MapColorSave of two entries is written with
    // capacity 4 and version 2.
    ms.emplace_back(Fresh(d.MapColorSave));
    ms.emplace_back(Fresh(d.ProvincesOwn));
    ms.emplace_back(Fresh(d.ArmyOwn));
    ms.emplace_back(strings(d.ArmyProvince));
    ms.emplace_back(FreshOf(d.ArmyOrganization, CopiedPtr<int32_t>));
    ms.emplace_back(Fresh(d.LordOwn));
    ms.emplace_back(strings(d.LordName));
    ms.emplace_back(FreshOf(d.LordsParametr, lord));
    ms.emplace_back(std::move(kazna));
    ms.emplace_back(Fresh(std::vector<bool>(d.IsActiveList)));
    ms.emplace_back(Fresh(std::vector<bool>(d.IsUpgradeList)));
    ms.emplace_back(FreshOf(d.SkillParamGrantListSave, grants));
    ms.emplace_back(Fresh(d.FormationList));
    ms.emplace_back(FreshOf(d.PartsOfBodyDictSave, parts));
    ms.emplace_back(Fresh(d.QueueSkillnotStudiesSave));
    ms.emplace_back(Fresh(d.TechLevelSave));
    ms.emplace_back(Fresh(d.WaitTechSave));
    ms.emplace_back(FreshOf(d.CostListSave, CopiedPtr<int32_t>));
    ms.emplace_back(Fresh(d.StatisticSave));
    return ms;
}

// Tests the number of messages, then all shapes, then reads the values. The order matters: the
// count makes the indexing valid, and the shapes make std::get succeed.
std::variant<SaveLists, LoadError> FromMessages(const std::vector<nrbf::Message>& ms) {
    if (ms.size() != static_cast<size_t>(kMessageCount))
        return Err(0, "", fmt::format("holds {} messages instead of {}", ms.size(), kMessageCount));
    for (int n = 1; n <= kMessageCount; ++n) {
        const nrbf::Shape got = nrbf::ShapeOf(ms[static_cast<size_t>(n - 1)]);
        if (got != kShapes[n - 1])
            return Err(n, "", fmt::format("is a {} instead of a {}", nrbf::ShapeName(got), nrbf::ShapeName(kShapes[n - 1])));
    }
    SaveLists d;
    LoadError e;
    using namespace nrbf;
    // The chain stops at the first reader that fails, so `e` describes the earliest message with a
    // null entry and the half-filled `d` is thrown away.
    const bool ok = ReadMessage<IntList>(ms, 1, d.MapColorSave, e) && ReadMessage<IntList>(ms, 2, d.ProvincesOwn, e) &&
                    ReadMessage<IntList>(ms, 3, d.ArmyOwn, e) && ReadMessage<StringList>(ms, 4, d.ArmyProvince, e) &&
                    ReadMessage<IntListList>(ms, 5, d.ArmyOrganization, e) && ReadMessage<IntList>(ms, 6, d.LordOwn, e) &&
                    ReadMessage<StringList>(ms, 7, d.LordName, e) &&
                    ReadMessage<FloatListList>(ms, 8, d.LordsParametr, e) &&
                    ReadMessage<IntList>(ms, 9, d.KaznaList, e) && ReadMessage<BoolList>(ms, 10, d.IsActiveList, e) &&
                    ReadMessage<BoolList>(ms, 11, d.IsUpgradeList, e) &&
                    ReadMessage<FloatListListList>(ms, 12, d.SkillParamGrantListSave, e) &&
                    ReadMessage<IntList>(ms, 13, d.FormationList, e) &&
                    ReadMessage<DictListList>(ms, 14, d.PartsOfBodyDictSave, e) &&
                    ReadMessage<IntList>(ms, 15, d.QueueSkillnotStudiesSave, e) &&
                    ReadMessage<IntList>(ms, 16, d.TechLevelSave, e) && ReadMessage<IntList>(ms, 17, d.WaitTechSave, e) &&
                    ReadMessage<IntListList>(ms, 18, d.CostListSave, e) && ReadMessage<IntList>(ms, 19, d.StatisticSave, e);
    if (!ok) return e;
    return d;
}

// Decoder errors are turned into the same LoadError that later steps use, with the byte offset as
// the field: "message 2 (ProvincesOwn), byte 123 (BinaryArray): ...".
std::variant<SaveLists, LoadError> DecodeFile(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return Err(0, "", "is empty");
    auto ms = nrbf::DecodeAll(bytes);
    if (!ms) {
        const nrbf::Error& err = ms.Err();
        std::string where = fmt::format("byte {}", err.Offset);
        if (!err.Record.empty()) where += " (" + err.Record + ")";
        // The decoder also counts messages from 1 and uses 0 for unknown, so its number can be
        // passed on unchanged.
        return Err(static_cast<int>(err.Message), where, err.What);
    }
    return FromMessages(ms.Value());
}

// `error` may be null. It is written only on failure, so a caller must go by the returned value
// and not by the text.
std::optional<std::vector<uint8_t>> EncodeFile(const SaveLists& lists, std::string* error) {
    auto bytes = nrbf::EncodeAll(ToMessages(lists));
    if (!bytes) {
        if (error) *error = bytes.Err().Text();
        return std::nullopt;
    }
    return std::move(bytes.Value());
}

// The whole file is encoded in memory first; if that fails, the file on disk is not touched.
bool WriteSaveFile(const fs::path& file, const SaveLists& lists, std::string* error) {
    auto bytes = EncodeFile(lists, error);
    return bytes && platform::WriteFileAtomic(file, *bytes, error);
}

// --- SaveSystem ---

void SaveSystem::FindPartners() {
    if (_started) return;
    _started = true;
    if (!_lordMaster) _lordMaster = scene().FindObjectOfType<lords::LordMaster>(true);
    if (!_gm) _gm = scene().FindObjectOfType<campaign::GameMaster>(true);
    if (!SM) SM = scene().FindObjectOfType<tech::SkillManager>(true);
    LibraryProvincesGrand.clear();
    // The position in this list is the map number that MapInx holds and message 1 saves, so
    // reordering these lines would make existing files load another map.
    LibraryProvincesGrand.push_back(LibraryProvinces0);
    LibraryProvincesGrand.push_back(LibraryProvinces1);
    LibraryProvincesGrand.push_back(LibraryProvinces2);
}

void SaveSystem::Start() {
    FindPartners();
    const fs::path file = FilePath();
    if (!file.empty()) RemoveStaleTemporaries(file);
}

// An empty path means there is no data folder. Callers test for it before they touch the disk.
fs::path SaveSystem::FilePath() const {
    const fs::path& folder = engine().DataFolder();
    return folder.empty() ? fs::path() : SaveFilePath(folder);
}

// Searches only the list of the current map, so Provinces must be set first, as Collect and Apply
// do. If two provinces share a name, the first one wins.
Province* SaveSystem::FindProvByName(const std::string& nameProv) const {
    for (Province* p : Provinces)
        if (p && p->gameObject().name == nameProv) return p;
    return nullptr;
}

std::vector<float> SaveSystem::GetParamLord(const lords::LordGlobal& lg) const {
    // Works on a copy, so the lord in play is not changed. With 120 in slot 13 and a count running
    // to 150, the file gets 150; a list too short to have that slot is left as it is.
    std::vector<float> p = lg.GetParameterList();
    // A human lord whose experience is still being counted up is saved with all of it: the
    // levels it brings are taken at the lord's next count.
    if (lg.IsCounting() && p.size() > 13) p[13] = std::max(p[13], lg.CountTarget());
    return p;
}

// Refills the inherited lists from the scene without judging them; whatever cannot be saved
// properly is left for Check to refuse. It dereferences _gm, so the caller must have made sure
// there is one.
void SaveSystem::Collect() {
    FindPartners();
    campaign::GameMaster& gm = *_gm;
    // A map number out of range gives an empty list instead of a bad index, and Check then refuses
    // the campaign because that map does not exist.
    Provinces = gm.MapInx >= 0 && gm.MapInx < static_cast<int>(LibraryProvincesGrand.size())
                    ? LibraryProvincesGrand[static_cast<size_t>(gm.MapInx)]
                    : std::vector<Province*>{};
    MapColorSave = {gm.MapInx, gm.MyColorInx};
    // A third entry only for a campaign against Hard computer players: a Normal campaign writes
    // the two entries it always wrote, and a file with two loads as Normal.
    if (gm.Parts().AI && gm.Parts().AI->Level == campaign::Difficulty::Hard) MapColorSave.push_back(static_cast<int>(campaign::Difficulty::Hard));
    ProvincesOwn.clear();
    // A missing province still takes a place, with owner 0, because owners are matched to
    // provinces by position.
    for (Province* p : Provinces) ProvincesOwn.push_back(p ? p->PlayerOwn : 0);

    ArmyOwn.clear();
    ArmyProvince.clear();
    ArmyOrganization.clear();
    LordOwn.clear();
    LordName.clear();
    LordsParametr.clear();
    // Every army in play, also while the map is hidden behind a fought battle; the armies placed
    // on maps not in play are not.
    auto onOtherMap = [&](const Army& a) {
        // Climbs from the army through its parents; the first ancestor found in MapList decides.
        // An army under none of the maps counts as being in play.
        for (const platform::GameObject* o = &a.gameObject(); o; o = o->Parent())
            for (size_t i = 0; i < gm.Parts().MapList.size(); ++i)
                if (gm.Parts().MapList[i] == o) return static_cast<int>(i) != gm.MapInx;
        return false;
    };
    for (Army* a : scene().FindObjectsOfType<Army>(true)) {
        if (a->IsDead() || onOtherMap(*a)) continue;
        // Armies are put back by the name of their province, so one without a province would have
        // nowhere to go on loading.
        if (!a->MyProvince) {
            engine().Log("Save: army " + a->gameObject().name + " stands in no province and is not saved");
            continue;
        }
        // From here on each saved army adds exactly one entry to all six lists. They are parallel,
        // and a skipped entry would give later armies another's lord.
        ArmyOwn.push_back(a->PlayerOwn);
        ArmyProvince.push_back(a->MyProvince->gameObject().name);
        ArmyOrganization.push_back(CopyList(a->UnitsList));
        if (a->LordGlobal) {
            LordOwn.push_back(a->LordGlobal->PlayerOwn);
            LordName.push_back(a->LordGlobal->NameLord);
            LordsParametr.push_back(GetParamLord(*a->LordGlobal));
        } else {
            // Check demands these three placeholders together: this owner, this name and an empty
            // list of values.
            LordOwn.push_back(kNoLordOwner);
            LordName.push_back(kNoLordName);
            LordsParametr.emplace_back();
        }
    }

    KaznaList = CopyList(gm.PlayerMoneyList);
    NumTurn = gm.NumTurn;
    if (KaznaList.empty()) KaznaList.push_back(0);
    // Slot 0 of the treasuries carries the turn number: in turn 7, money of {0, 500, 300} is saved
    // as {7, 500, 300}.
    KaznaList[0] = NumTurn;

    IsActiveList.clear();
    IsUpgradeList.clear();
    SkillParamGrantListSave.clear();
    FormationList.clear();
    PartsOfBodyDictSave.clear();
    QueueSkillnotStudiesSave.clear();
    TechLevelSave.clear();
    WaitTechSave.clear();
    CostListSave.clear();
    StatisticSave.clear();
    // The lists were cleared above, so without a skill manager they stay empty instead of keeping
    // an earlier save's values; Check then refuses.
    if (!SM) return;
    for (const tech::Skill* s : SM->QueueAISkill) {
        // A null node is saved as false so that later nodes keep their positions.
        IsActiveList.push_back(s && s->IsActive);
        IsUpgradeList.push_back(s && s->IsUpgrade);
    }
    for (const tech::SkillArr* r : SM->ScriptableObjList) {
        auto& grants = SkillParamGrantListSave.emplace_back();
        auto& parts = PartsOfBodyDictSave.emplace_back();
        // Placeholders keep the seven lists equally long. Check still refuses a null record, so
        // Save does not write them out.
        if (!r) {
            FormationList.push_back(0);
            QueueSkillnotStudiesSave.push_back(0);
            TechLevelSave.push_back(0);
            WaitTechSave.push_back(0);
            CostListSave.emplace_back();
            continue;
        }
        for (const std::vector<float>* t : r->SkillParamGrantList) grants.push_back(t ? *t : std::vector<float>{});
        FormationList.push_back(r->Formation);
        for (const tech::PartsDict& d : r->PartsOfBodyGrantDict) parts.emplace_back(d.begin(), d.end());
        // Only the length of the study queue is saved, not its contents; Apply hands that number
        // back to the record.
        QueueSkillnotStudiesSave.push_back(static_cast<int32_t>(r->QueueSkillnotStudies.size()));
        TechLevelSave.push_back(r->TechLevel);
        WaitTechSave.push_back(r->WaitNextTechLevel);
        CostListSave.push_back(CopyList(r->CostWarrior));
    }
    // The order of the five figures must match the indexes in Apply. Without a record for player 1
    // the list stays empty, which Check refuses by its size.
    if (const tech::SkillArr* human = SM->Record(1))
        StatisticSave = {human->EnemySoldierDead, human->MySoldierDead, human->MoneyAccumulated,
                         human->WarriorEmployee, human->NumBattles};
}

// Compares the lists with the scene they are to be applied to and returns the first fault found,
// changing nothing. Apply indexes and dereferences on the strength of these tests, so a new access
// there usually needs a new test here.
std::optional<LoadError> SaveSystem::Check(const SaveLists& d) const {
    if (!_gm) return Err(0, "", "the scene has no campaign controller");
    if (!SM) return Err(0, "", "the scene has no skill controller");
    const campaign::GameMaster& gm = *_gm;
    const int players = gm.PlayerCount();  // P: owners are 0..P

    // 1: map and colour.
    if (d.MapColorSave.size() != 2 && d.MapColorSave.size() != 3)
        return Err(1, "", fmt::format("holds {} entries instead of 2 or 3", d.MapColorSave.size()));
    if (d.MapColorSave.size() == 3 && (d.MapColorSave[2] < 0 || d.MapColorSave[2] >= campaign::kDifficultyCount))
        return Err(1, Entry(2), fmt::format("difficulty {} is outside 0..{}", d.MapColorSave[2], campaign::kDifficultyCount - 1));
    const int map = d.MapColorSave[0], color = d.MapColorSave[1];
    // The range is tested before the index is used, and a map with no provinces counts as missing.
    // Apply also goes through MapList, so the number must fit that list too.
    if (map < 0 || map >= static_cast<int>(LibraryProvincesGrand.size()) ||
        LibraryProvincesGrand[static_cast<size_t>(map)].empty() || map >= static_cast<int>(gm.Parts().MapList.size()))
        return Err(1, Entry(0), fmt::format("map {} does not exist", map));
    // Apply uses the colour as an index into both lists, so the shorter one sets the limit: with 8
    // library colours and 6 players' colours, 1..5 are allowed. A valid colour also proves that
    // index 1, which Apply uses, exists in both.
    const int colors = std::min(static_cast<int>(gm.Parts().PlayerColorLibrary.size()), static_cast<int>(gm.PlayerColor.size()));
    if (color < 1 || color >= colors) return Err(1, Entry(1), fmt::format("colour {} is outside 1..{}", color, colors - 1));
    const auto& provinces = LibraryProvincesGrand[static_cast<size_t>(map)];

    // 2: province owners of that map.
    if (d.ProvincesOwn.size() != provinces.size())
        return Err(2, "", fmt::format("holds {} provinces, map {} has {}", d.ProvincesOwn.size(), map, provinces.size()));
    for (size_t i = 0; i < d.ProvincesOwn.size(); ++i)
        if (d.ProvincesOwn[i] < 0 || d.ProvincesOwn[i] > players)
            return Err(2, Entry(i), fmt::format("owner {} is outside 0..{}", d.ProvincesOwn[i], players));

    // 3 to 8: the armies, parallel lists.
    const size_t armies = d.ArmyOwn.size();
    // Listed in message order so that index k belongs to message 4 + k; k = 2, for example, is
    // LordOwn, message 6.
    const size_t sizes[] = {d.ArmyProvince.size(), d.ArmyOrganization.size(), d.LordOwn.size(), d.LordName.size(),
                            d.LordsParametr.size()};
    for (int k = 0; k < 5; ++k)
        if (sizes[k] != armies)
            return Err(4 + k, "", fmt::format("holds {} entries, message 3 ({}) holds {}", sizes[k], MessageName(3), armies));
    // Names of the chosen map only: an army in a province of another map is refused.
    std::set<std::string> names;
    for (const Province* p : provinces)
        if (p) names.insert(p->gameObject().name);
    for (size_t i = 0; i < armies; ++i) {
        // Unlike a province, which may have owner 0, an army must belong to one of the players.
        if (d.ArmyOwn[i] < 1 || d.ArmyOwn[i] > players)
            return Err(3, Entry(i), fmt::format("owner {} is outside 1..{}", d.ArmyOwn[i], players));
        if (!names.count(d.ArmyProvince[i]))
            return Err(4, Entry(i), fmt::format("map {} has no province named \"{}\"", map, d.ArmyProvince[i]));
        // Counts lords among the units: {1, 3, 2} has one and passes, {3, 3} has two and is
        // refused.
        int lordCodes = 0;
        const auto& units = d.ArmyOrganization[i];
        for (size_t u = 0; u < units.size(); ++u) {
            if (units[u] < 0 || units[u] > kUnitCodeMax)
                return Err(5, Entry(i, u), fmt::format("unit code {} is outside 0..{}", units[u], kUnitCodeMax));
            if (units[u] == kLordCode) ++lordCodes;
        }
        if (lordCodes > 1) return Err(5, Entry(i), fmt::format("an army holds {} lords", lordCodes));
        const int lordOwner = d.LordOwn[i];
        if (lordOwner == kNoLordOwner) {
            if (d.LordName[i] != kNoLordName)
                return Err(7, Entry(i), fmt::format("an army without a lord has the lord name \"{}\"", d.LordName[i]));
            if (!d.LordsParametr[i].empty())
                return Err(8, Entry(i), fmt::format("an army without a lord has {} lord values", d.LordsParametr[i].size()));
            // The remaining tests are for armies with a lord and would refuse the placeholders.
            continue;
        }
        if (lordOwner < 0 || lordOwner > players)
            return Err(6, Entry(i), fmt::format("lord owner {} is outside 0..{} (or -1 for none)", lordOwner, players));
        if (lordCodes == 0) return Err(6, Entry(i), "a lord for an army that holds no lord (unit code 3)");
        if (d.LordName[i].empty() || d.LordName[i] == kNoLordName)
            return Err(7, Entry(i), fmt::format("a lord named \"{}\"", d.LordName[i]));
        if (d.LordsParametr[i].empty()) return Err(8, Entry(i), "a lord without its values");
        if (std::string fault = lords::LordGlobal::ParameterListError(d.LordsParametr[i]); !fault.empty())
            return Err(8, Entry(i), "the lord's values: " + fault);
    }

    // 9: turn and treasuries.
    const size_t treasuries = std::max(static_cast<size_t>(players) + 1, gm.PlayerMoneyList.size());
    if (d.KaznaList.size() < 2 || d.KaznaList.size() > treasuries)
        return Err(9, "", fmt::format("holds {} entries, expected 2..{}", d.KaznaList.size(), treasuries));
    if (d.KaznaList[0] < 0) return Err(9, Entry(0), fmt::format("turn {} is negative", d.KaznaList[0]));

    // 10, 11: the skill nodes' flags.
    const size_t nodes = SM->QueueAISkill.size();
    if (d.IsActiveList.size() != nodes)
        return Err(10, "", fmt::format("holds {} nodes, the skill list has {}", d.IsActiveList.size(), nodes));
    if (d.IsUpgradeList.size() != nodes)
        return Err(11, "", fmt::format("holds {} nodes, the skill list has {}", d.IsUpgradeList.size(), nodes));

    // 12 to 18: one entry per tech record.
    const auto& records = SM->ScriptableObjList;
    // In message order again, index k being message 12 + k, so k = 2 is PartsOfBodyDictSave.
    const size_t recordSizes[] = {d.SkillParamGrantListSave.size(), d.FormationList.size(), d.PartsOfBodyDictSave.size(),
                                  d.QueueSkillnotStudiesSave.size(), d.TechLevelSave.size(), d.WaitTechSave.size(),
                                  d.CostListSave.size()};
    for (int k = 0; k < 7; ++k)
        if (recordSizes[k] != records.size())
            return Err(12 + k, "", fmt::format("holds {} records, the scene has {}", recordSizes[k], records.size()));
    int maxFormation = 0;
    std::set<std::pair<std::string, int>> parts;  // what the tree's nodes can dress units in
    for (const tech::Skill* s : SM->AllSkills) {
        if (!s) continue;
        // The limit comes from the skill tree itself: a record cannot have a higher formation than
        // the highest one a node carries.
        maxFormation = std::max(maxFormation, s->Formation);
        for (const std::string& name : s->PartsOfBodySkillNameList) parts.emplace(name, s->InxPartOfBody);
    }
    // The limit is the number of entries in AllSkills, null ones included.
    const int maxTechLevel = static_cast<int>(SM->AllSkills.size());
    for (size_t p = 0; p < records.size(); ++p) {
        const tech::SkillArr* r = records[p];
        // Must come before the record is used below, and Apply dereferences every record without
        // asking.
        if (!r) return Err(12, Entry(p), "the scene has no record for this player");
        const auto& grants = d.SkillParamGrantListSave[p];
        if (grants.size() != r->SkillParamGrantList.size())
            return Err(12, Entry(p), fmt::format("holds {} unit types instead of {}", grants.size(), r->SkillParamGrantList.size()));
        for (size_t t = 0; t < grants.size(); ++t) {
            if (!r->SkillParamGrantList[t]) return Err(12, Entry(p, t), "the scene's record has no bonus list here");
            const size_t slots = r->SkillParamGrantList[t]->size();
            // The sizes have to match exactly, because Apply replaces the whole bonus list and
            // would otherwise change its length.
            if (grants[t].size() != slots)
                return Err(12, Entry(p, t), fmt::format("holds {} slots instead of {}", grants[t].size(), slots));
            // The file's floats can hold infinities and NaN, which would spread through any sum
            // they enter.
            for (size_t s = 0; s < slots; ++s)
                if (!std::isfinite(grants[t][s])) return Err(12, Entry(p, t, s), "is not a finite number");
        }
        if (d.FormationList[p] < 0 || d.FormationList[p] > maxFormation)
            return Err(13, Entry(p), fmt::format("formation {} is outside 0..{}", d.FormationList[p], maxFormation));
        const auto& dicts = d.PartsOfBodyDictSave[p];
        if (dicts.size() != r->PartsOfBodyGrantDict.size())
            return Err(14, Entry(p), fmt::format("holds {} unit types instead of {}", dicts.size(), r->PartsOfBodyGrantDict.size()));
        for (size_t t = 0; t < dicts.size(); ++t)
            for (const auto& [k, v] : dicts[t])
                if (!parts.count({k, v}))
                    return Err(14, Entry(p, t), fmt::format("no skill gives the part \"{}\" variant {}", k, v));
        // The limit is the length of the study list, QueueAISkill, and not of AllSkills, which
        // bounds the tech level below.
        if (d.QueueSkillnotStudiesSave[p] < 0 || d.QueueSkillnotStudiesSave[p] > static_cast<int>(nodes))
            return Err(15, Entry(p), fmt::format("queue length {} is outside 0..{}", d.QueueSkillnotStudiesSave[p], nodes));
        if (d.TechLevelSave[p] < 0 || d.TechLevelSave[p] > maxTechLevel)
            return Err(16, Entry(p), fmt::format("tech level {} is outside 0..{}", d.TechLevelSave[p], maxTechLevel));
        if (d.WaitTechSave[p] < 0 || d.WaitTechSave[p] > kMaxWaitTech)
            return Err(17, Entry(p), fmt::format("countdown {} is outside 0..{}", d.WaitTechSave[p], kMaxWaitTech));
        const auto& costs = d.CostListSave[p];
        if (costs.size() != r->CostWarrior.size())
            return Err(18, Entry(p), fmt::format("holds {} prices instead of {}", costs.size(), r->CostWarrior.size()));
        for (size_t i = 0; i < costs.size(); ++i)
            if (costs[i] < 0) return Err(18, Entry(p, i), fmt::format("price {} is negative", costs[i]));
    }

    // 19: the human player's statistics.
    if (d.StatisticSave.size() != static_cast<size_t>(kStatisticCount))
        return Err(19, "", fmt::format("holds {} entries instead of {}", d.StatisticSave.size(), kStatisticCount));
    // Apply dereferences this record without a test.
    if (!SM->Record(1)) return Err(19, "", "the scene has no record of the human player");
    for (size_t i = 0; i < d.StatisticSave.size(); ++i)
        if (d.StatisticSave[i] < 0) return Err(19, Entry(i), fmt::format("{} is negative", d.StatisticSave[i]));
    return std::nullopt;
}

// Writes the lists into the scene and cannot fail half-way with an error, so it may run only on
// lists that Check has accepted. The order counts: the map comes before its provinces, the old
// armies go before the new ones are made, and an army exists before it gets its lord.
void SaveSystem::Apply(const SaveLists& d) {
    campaign::GameMaster& gm = *_gm;
    // 1: map and colours.
    gm.MapInx = d.MapColorSave[0];
    gm.MyColorInx = d.MapColorSave[1];
    // Only a third entry equal to Hard gives Hard. Setting Normal otherwise clears a Hard level
    // left from the campaign played before the load.
    if (gm.Parts().AI)
        gm.Parts().AI->Level = d.MapColorSave.size() > 2 && d.MapColorSave[2] == static_cast<int>(campaign::Difficulty::Hard)
                           ? campaign::Difficulty::Hard
                           : campaign::Difficulty::Normal;
    // Must precede the armies, since FindProvByName searches this list.
    Provinces = LibraryProvincesGrand[static_cast<size_t>(gm.MapInx)];
    // Check does not ask for a backdrop, so a map without one loads with the backdrop left as it
    // was.
    if (gm.MapInx < static_cast<int>(gm.Parts().PodlojkaList.size()) && gm.Parts().PodlojakaObj) {
        const campaign::BackdropLook& look = gm.Parts().PodlojkaList[static_cast<size_t>(gm.MapInx)];
        if (auto* backdrop = gm.Parts().PodlojakaObj->GetComponent<platform::Sprite>()) {
            backdrop->sprite = look.sprite;
            backdrop->size = look.size;
        }
        gm.Parts().PodlojakaObj->SetPosition({look.center, 0});
    }
    // Trades two colours so that no two players look alike: with colour 3, player 1 gets library
    // colour 3 and player 3 gets library colour 1. With colour 1 both lines write the same value.
    gm.PlayerColor[1] = gm.Parts().PlayerColorLibrary[static_cast<size_t>(gm.MyColorInx)];
    gm.PlayerColor[static_cast<size_t>(gm.MyColorInx)] = gm.Parts().PlayerColorLibrary[1];
    for (size_t i = 0; i < gm.Parts().MapList.size(); ++i)
        if (gm.Parts().MapList[i]) gm.Parts().MapList[i]->SetActive(static_cast<int>(i) == gm.MapInx);

    // 2: province owners; every army of the scene (the hidden maps' too) goes.
    for (size_t i = 0; i < Provinces.size(); ++i) {
        Provinces[i]->PlayerOwn = d.ProvincesOwn[i];
        Provinces[i]->SetColor();
    }
    // The selection is cleared before the armies are destroyed, so that it does not go on pointing
    // at one of them.
    gm.SetCurrentArmy(nullptr);
    gm.SetCurrentProvince(nullptr);
    for (Army* a : scene().FindObjectsOfType<Army>(true)) a->DestroyArmy();

    // 3 to 8: the armies and their lords.
    for (size_t i = 0; i < d.ArmyOwn.size(); ++i) {
        // An army without soldiers (an older version could leave one after a battle) does not
        // come back to the map; its province keeps its owner.
        if (d.ArmyOrganization[i].empty()) {
            engine().Log("Load: an army without soldiers in " + d.ArmyProvince[i] + " is left out");
            continue;
        }
        Province* p = FindProvByName(d.ArmyProvince[i]);
        Army* army = p ? p->CreateArmyOnLoad(d.ArmyOwn[i], d.ArmyOrganization[i]) : nullptr;
        // Without an army there is nothing to give the lord to, so both are skipped and the rest
        // of the load goes on.
        if (!army) continue;
        // Only owners above 0 bring a lord; the value for an army without one is negative and
        // stops here.
        if (d.LordOwn[i] > 0 && _lordMaster)
            _lordMaster->CreateLordLoad(*army, d.LordOwn[i], d.LordName[i], d.LordsParametr[i]);
    }

    // 9: turn and treasuries.
    gm.LoadNumTurnAndKazna(std::vector<int>(d.KaznaList.begin(), d.KaznaList.end()));
    // Read back from the game master, which has just taken the turn from slot 0 of the treasuries.
    NumTurn = gm.NumTurn;

    // 10, 11: the skill nodes of the study list.
    for (size_t i = 0; i < SM->QueueAISkill.size(); ++i) {
        tech::Skill* s = SM->QueueAISkill[i];
        if (!s) continue;
        // Check has made sure that both flag lists are as long as QueueAISkill.
        s->IsActive = d.IsActiveList[i];
        s->IsUpgrade = d.IsUpgradeList[i];
        s->Refresh();
    }

    // 12 to 18: the tech records.
    for (size_t p = 0; p < SM->ScriptableObjList.size(); ++p) {
        tech::SkillArr& r = *SM->ScriptableObjList[p];
        r.Formation = d.FormationList[p];
        // Writes through the pointer into the lists the record already has, so anything else that
        // points at them sees the loaded bonuses.
        for (size_t t = 0; t < r.SkillParamGrantList.size(); ++t) *r.SkillParamGrantList[t] = d.SkillParamGrantListSave[p][t];
        // The saved pairs are set one by one in the record's existing dictionaries; the
        // dictionaries themselves are not replaced.
        for (size_t t = 0; t < r.PartsOfBodyGrantDict.size(); ++t)
            for (const auto& [k, n] : d.PartsOfBodyDictSave[p][t]) r.PartsOfBodyGrantDict[t].Set(k, n);
        r.GetVisualisation();
        r.SetLoadTechLevelQueueAndWait(d.QueueSkillnotStudiesSave[p], d.TechLevelSave[p], d.WaitTechSave[p]);
        for (size_t i = 0; i < r.CostWarrior.size(); ++i) r.CostWarrior[i] = d.CostListSave[p][i];
    }

    // 19: the human player's statistics.
    tech::SkillArr& human = *SM->Record(1);
    // The same order in which Collect lists the figures.
    human.EnemySoldierDead = d.StatisticSave[0];
    human.MySoldierDead = d.StatisticSave[1];
    human.MoneyAccumulated = d.StatisticSave[2];
    human.WarriorEmployee = d.StatisticSave[3];
    human.NumBattles = d.StatisticSave[4];
}

// Turns a technical file error into a reason a player can read by looking for strerror's text
// inside it. An error that ends in the text for ENOSPC becomes "the disk is full"; one that
// matches nothing is returned unchanged.
std::string SaveFailureReason(const std::string& error) {
    // The platform's file errors end in strerror's text.
    auto says = [&](int code) { return error.find(std::strerror(code)) != std::string::npos; };
    if (says(EROFS) || says(EACCES) || says(EPERM)) return "the save folder cannot be written to";
    if (says(ENOSPC) || says(EDQUOT)) return "the disk is full";
    if (says(EFBIG)) return "the file system takes no file this large";
    if (says(EISDIR)) return "a folder stands where the save file goes";
    if (says(ENOTDIR) || says(ENOENT)) return "the save folder is missing";
    return error;
}

// Returns true only once the file is written. LastSaveFailure is set when Check or the write
// fails; it stays empty when there is no game master or no data folder, so false with an empty
// text is possible.
bool SaveSystem::Save() {
    FindPartners();
    LastSaveFailure.clear();
    if (!_gm) return false;
    const fs::path file = FilePath();
    if (file.empty()) {
        engine().Log("Save skipped: no data folder");
        return false;
    }
    // Overwrites the lists held in this object, even if the campaign is then refused.
    Collect();
    // What this writes must load again: a campaign the loader would refuse keeps the last good file.
    if (auto fault = Check(*this)) {
        engine().Log("Save not written: " + fault->Text());
        LastSaveFailure = "the campaign could not be written in a form that loads again";
        return false;
    }
    std::string error;
    // This object is passed as the SaveLists it derives from, so the file gets just what Collect
    // gathered and Check accepted.
    if (!WriteSaveFile(file, *this, &error)) {
        engine().Log("Save not written: " + error);
        LastSaveFailure = SaveFailureReason(error);
        return false;
    }
    return true;
}

// Common end for each load that finds a file it cannot use. An empty keptAs tells the caller that
// the file could not be renamed and still stands under its own name.
SaveSystem::LoadOutcome SaveSystem::Refuse(const fs::path& file, const std::string& reason) {
    LoadOutcome out;
    out.status = LoadOutcome::Status::Refused;
    out.reason = reason;
    if (auto kept = MoveAside(file)) out.keptAs = *kept;
    engine().Log("Save refused: " + reason +
                 (out.keptAs.empty() ? std::string("; the file could not be moved aside")
                                     : "; kept as " + out.keptAs.string()));
    return out;
}

// Three outcomes: a default one when there is no file, Refused with a reason, or Loaded. The
// campaign in the scene is changed only in the last case.
SaveSystem::LoadOutcome SaveSystem::Load() {
    FindPartners();
    const fs::path file = FilePath();
    if (file.empty() || !platform::FileExists(file)) {
        engine().Log("No save");
        return {};
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A file that exists but cannot be read is treated like a damaged one, and moving it aside is
    // tried as well.
    if (!platform::ReadFile(file, bytes, &error)) return Refuse(file, error);
    auto decoded = DecodeFile(bytes);
    if (auto* e = std::get_if<LoadError>(&decoded)) return Refuse(file, e->Text());
    const SaveLists& lists = std::get<SaveLists>(decoded);
    if (auto fault = Check(lists)) return Refuse(file, fault->Text());
    // Assigns only the inherited lists; the partners and province libraries of this object are
    // left alone.
    static_cast<SaveLists&>(*this) = lists;
    Apply(lists);
    LoadOutcome out;
    out.status = LoadOutcome::Status::Loaded;
    return out;
}

// Having no file to delete is not an error and is not logged.
void SaveSystem::DeleteFile() {
    const fs::path file = FilePath();
    if (file.empty() || !platform::FileExists(file)) return;
    std::string error;
    // The qualifier is needed: inside this method a plain DeleteFile would name the member itself.
    if (platform::DeleteFile(file, &error))
        engine().Log("Delete");
    else
        engine().Log("Save not deleted: " + error);
}

}  // namespace save
