#pragma once
// The computer players. One AI object plays every computer player, one turn at a time: it counts
// down the player's study queue, rates the danger of the player's provinces, buys soldiers for
// the most endangered one, gives every army that has its move one order, and passes the turn on
// at the first fixed step after 0.72 s, unless a battle with the human player holds it open.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "campaign/computer_turn.h"
#include "platform/scene.h"

namespace campaign {
class Army;
class GameMaster;
class Province;
}  // namespace campaign
namespace tech {
class SkillArr;
class SkillManager;
}  // namespace tech

namespace ai {

// How the computer players play. Normal plays by the rules below; Hard mends their known
// weaknesses: it buys the cheapest soldier the treasury pays instead of trying the mix rule's
// unit again and again (a new army never runs into debt), every army looks for its
// way to the front on its own (the province marks of one army's search do not stop the next
// army's, and the search is not cut short). Hard also weighs a battle by the map battle's own
// strength rule (skills counted) and attacks whenever that rule gives it the win, the richer
// province first, and studies the head of its queue as soon as the treasury pays for it and the
// skill's 8 % on the soldiers it has are worth as much as soldiers of that price (no countdown).
// The difficulty lives with the campaign, which keeps it in the save.
using Difficulty = campaign::Difficulty;
using campaign::DifficultyName;
using campaign::kDifficultyCount;

class AI : public campaign::ComputerTurn {
public:
    campaign::GameMaster* _gm = nullptr;
    std::vector<std::pair<campaign::Province*, int>> DangerNeigList;
    std::vector<campaign::Army*> ArmyActive;
    std::vector<std::string> DangerStringList;
    std::vector<campaign::Province*> QueueProv;
    std::vector<campaign::Province*> WrongListProvince;
    std::vector<campaign::Province*> AlreadyBusyListProvince;
    campaign::Province* MostDangerProvince = nullptr;
    int ArmyInx = 0;
    float _timerAIMove = 0;
    int _countArmy = 0;
    bool _isMoneyHave = false;
    int _cnt = 0;
    std::vector<int> _tempBuyArmyList;
    tech::SkillManager* SM = nullptr;
    // Computer players that only pass their turns (decide nothing): for scripted checks of the
    // human player's controls, where the computer players would only get in the way.
    bool Passive = false;
    // The players that play Hard whatever Level is (for head-to-head studies of the two).
    std::vector<int> HardPlayers;
    // Soldiers bought in the turn that ran (for the simulator's statistics).
    int BoughtThisTurn = 0;

    // A computer turn is not passed before this much time has gone by since it started.
    static constexpr float kTurnMinSeconds = 0.72f;
    // Purchase attempts of one turn stop once this many have been made (so at most one more).
    static constexpr int kMaxPurchaseAttempts = 50;
    // An attempt that finds fewer coins than this ends the purchases.
    static constexpr int kLeastMoneyToBuy = 90;

    void Awake() override;
    void FixedUpdate(float dt) override;

    // The whole decision sequence of one computer player's turn.
    void StartAI(int playerOwn) override;
    int GetNumProv() const;
    // A march still under way holds the turn: its arrival belongs to the turn that ordered it.
    bool IsAnyArmyMarching() const;
    // Ends the turn that ran: the armies it moved may be gone by now (lost battles, merges), so
    // the list of them is dropped first.
    void PassTurn();

    // Moves.
    void MoveArmy();
    void GetActiveArmt();
    void ArmyQueueMove(int inx);

    // Danger and targets.
    void GetDangersNeighbors();
    campaign::Province* MakeMoveNeigborsProvince(campaign::Army* army);
    int GetValeBFS(campaign::Province* prov, int stage);
    int SecondBFS(int stage);
    void AddWrongList(campaign::Province* prov);

    // Purchases.
    void BuyArmy();
    int MadeChoiceWarrior(const std::vector<int>& armyList);
    static std::map<int, int> GetBuingArmyByTypes(const std::vector<int>& listUnit);
    float CheckPercWarriorByIndex(int inx, const std::map<int, int>& aIArmyDict) const;

    // The tech record of the player whose turn runs, or null when the scene keeps none.
    tech::SkillArr* Record() const;
    // The difficulty the player whose turn runs plays.
    Difficulty LevelOf(int player) const;
    // Hard: the cheapest of infantry, archers and cavalry (the lower type on a tie) the treasury
    // can pay, or -1.
    int CheapestAffordable() const;
    // Hard: steps from `prov` (one of the player's) to the nearest foreign province over the
    // player's own land, searched afresh, never through `from`; kFar when none is met.
    int DistanceToForeign(const campaign::Province* prov, const campaign::Province* from) const;

    // Hard: the strength the map battle gives `army` (its owner's skills counted).
    float StrengthOf(const campaign::Army& army) const;
    int SoldiersOfPlayer() const;
    int CheapestPrice() const;
    void HardStudy(tech::SkillArr& record);
    int HardTargetScore(const campaign::Army& army, const campaign::Province& target) const;

private:
    // Finds the partners that may have been created after this object.
    void FindPartners();
    bool Owns(const campaign::Province* p) const;
    bool InWrongList(const campaign::Province* p) const;
    int Treasury() const;
};

}  // namespace ai
