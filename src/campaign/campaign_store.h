#pragma once
// The save file as the campaign's turn cycle uses it: written at the start of every human turn,
// read when a campaign is continued, deleted at the end of the campaign. The save system
// (save::SaveSystem) sits above the campaign and reads and writes the model it is handed.
#include <filesystem>
#include <string>

#include "platform/scene.h"

namespace campaign {

class CampaignStore : public platform::Component {
public:
    struct LoadOutcome {
        enum class Status { Loaded, NoSave, Refused };
        Status status = Status::NoSave;
        std::string reason;               // Refused: the log's reason
        std::filesystem::path keptAs;     // Refused: where the file was moved (empty if it could not be)
        bool Loaded() const { return status == Status::Loaded; }
        bool Refused() const { return status == Status::Refused; }
        // What the player is told about a refused file.
        std::string PlayerMessage() const {
            if (status != Status::Refused) return {};
            if (keptAs.empty()) return "The saved campaign could not be read.";
            return "The saved campaign could not be read and was kept as " + keptAs.filename().string() + ".";
        }
    };

    // Writes the campaign; false (and a log line) when nothing was written. A failed write keeps
    // the last good file and leaves the reason in LastSaveFailure; a save that succeeds or is
    // skipped (no data folder) clears it.
    virtual bool Save() = 0;
    // Why the last save was not written, in the player's words ("the disk is full"); empty after
    // a save that was written or skipped.
    std::string LastSaveFailure;
    virtual LoadOutcome Load() = 0;
    virtual void DeleteFile() = 0;
};

}  // namespace campaign
