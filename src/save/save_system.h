#pragma once
// The campaign's one save file: 19 MS-NRBF messages, one .NET generic collection each, written
// at the start of every human turn, read when a campaign is continued, deleted when it ends.
//
// A file is decoded in full and checked against the scene before anything in the scene changes;
// a file that fails is moved aside (kept under a name with the time) and the scene stays as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "campaign/campaign_store.h"
#include "platform/scene.h"
#include "save/nrbf/nrbf.h"

namespace campaign {
class GameMaster;
class Province;
}  // namespace campaign
namespace lords {
class LordGlobal;
class LordMaster;
}  // namespace lords
namespace tech { class SkillManager; }

namespace save {

inline constexpr const char* kSaveFileName = "saveData.data";
inline constexpr int kMessageCount = 19;
// What an army without a lord carries in the lord lists.
inline constexpr int kNoLordOwner = -1;
inline constexpr const char* kNoLordName = "null";
// Bounds of a tech record's study countdown as the file may hold it.
inline constexpr int kMaxWaitTech = 100;

std::filesystem::path SaveFilePath(const std::filesystem::path& dataFolder);
bool SaveFileExists(const std::filesystem::path& dataFolder);

// The lists of the file, in file order (message i + 1 is the i-th member).
struct SaveLists {
    std::vector<int32_t> MapColorSave;
    std::vector<int32_t> ProvincesOwn;
    std::vector<int32_t> ArmyOwn;
    std::vector<std::string> ArmyProvince;
    std::vector<std::vector<int32_t>> ArmyOrganization;
    std::vector<int32_t> LordOwn;
    std::vector<std::string> LordName;
    std::vector<std::vector<float>> LordsParametr;
    std::vector<int32_t> KaznaList;
    std::vector<bool> IsActiveList;
    std::vector<bool> IsUpgradeList;
    std::vector<std::vector<std::vector<float>>> SkillParamGrantListSave;
    std::vector<int32_t> FormationList;
    std::vector<std::vector<std::vector<std::pair<std::string, int32_t>>>> PartsOfBodyDictSave;
    std::vector<int32_t> QueueSkillnotStudiesSave;
    std::vector<int32_t> TechLevelSave;
    std::vector<int32_t> WaitTechSave;
    std::vector<std::vector<int32_t>> CostListSave;
    std::vector<int32_t> StatisticSave;
};

// A failed write's error (the platform's file error text) in the player's words: a read-only or
// forbidden folder, a full disk, a folder in the file's place; anything else as it stands.
std::string SaveFailureReason(const std::string& error);

// Name of message n (1-based): "MapColorSave", ... "StatisticSave".
const char* MessageName(int n);

// Why a file cannot be loaded: the message (1-based, 0 for the file as a whole), the field or
// entry within it, and what is wrong.
struct LoadError {
    int message = 0;
    std::string field;
    std::string what;
    std::string Text() const;  // "message 4 (ArmyProvince), entry 2: ..."
};

// The 19 messages as .NET builds and serializes them (lists filled by Add, copies made with
// the copying constructors, one shared empty list for every army without a lord).
std::vector<nrbf::Message> ToMessages(const SaveLists& lists);
// The lists of 19 messages of the right shapes; no entry may be null.
std::variant<SaveLists, LoadError> FromMessages(const std::vector<nrbf::Message>& messages);
// Decodes a whole file.
std::variant<SaveLists, LoadError> DecodeFile(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> EncodeFile(const SaveLists& lists, std::string* error = nullptr);
// Encodes and writes through the platform's atomic write: the old file or the new one is whole
// at every moment.
bool WriteSaveFile(const std::filesystem::path& file, const SaveLists& lists, std::string* error = nullptr);

class SaveSystem : public campaign::CampaignStore, public SaveLists {
public:
    // The province lists exist before the campaign controller loads a saved campaign.
    SaveSystem() { startOrder = -150; }

    std::vector<campaign::Province*> Provinces;
    std::vector<std::vector<campaign::Province*>> LibraryProvincesGrand;
    std::vector<campaign::Province*> LibraryProvinces0;
    std::vector<campaign::Province*> LibraryProvinces1;
    std::vector<campaign::Province*> LibraryProvinces2;
    int NumTurn = 0;
    tech::SkillManager* SM = nullptr;
    lords::LordMaster* _lordMaster = nullptr;
    campaign::GameMaster* _gm = nullptr;

    void Start() override;
    bool Save() override;
    LoadOutcome Load() override;
    void DeleteFile() override;

    std::vector<float> GetParamLord(const lords::LordGlobal& lg) const;
    static std::vector<int32_t> CopyList(const std::vector<int>& list) { return {list.begin(), list.end()}; }
    campaign::Province* FindProvByName(const std::string& nameProv) const;

    // The file of the engine's data folder (empty when the engine has none).
    std::filesystem::path FilePath() const;
    // Fills the lists from the scene (what Save writes).
    void Collect();
    // Checks lists against the scene: whether Apply can rebuild them in full.
    std::optional<LoadError> Check(const SaveLists& lists) const;
    // Rebuilds the campaign from checked lists.
    void Apply(const SaveLists& lists);

private:
    void FindPartners();
    LoadOutcome Refuse(const std::filesystem::path& file, const std::string& reason);
    bool _started = false;
};

}  // namespace save
