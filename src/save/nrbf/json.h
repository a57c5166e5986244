// JSON form of messages, for the command-line tool and for reading values by eye.
#pragma once

#include <nlohmann/json.hpp>

#include "save/nrbf/nrbf.h"

namespace nrbf {

// {"messages": [{"shape": "List<int>", "capacity": 4, "version": 3, "items": [1, 2, 3]}, ...]}
// Non-finite floats are strings ("inf", "-inf", "nan:7fc00000"); an object that stands in
// several places carries "id" where it first appears and is {"same_as": id} after.
nlohmann::json ToJson(const std::vector<Message>& messages);
Result<std::vector<Message>> FromJson(const nlohmann::json& j);

}  // namespace nrbf
