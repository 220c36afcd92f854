// What the launcher's list shows: which games, in what order, and the words
// for when each was last played and for how long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/game_library.h"

namespace orva {

enum class GameOrder { Name, LastPlayed };

// The indexes of the library's games whose names hold `search` (ignoring
// ASCII case), favourites first, then in `order` (by name; or the most
// recently played first, never-played ones last by name).
std::vector<size_t> listed_games(const Library& library, std::string_view search, GameOrder order);

// "never played", "played today", "played yesterday", "played 3 days ago",
// else "played on 2027-01-03" (local time); `now` in seconds since the epoch.
std::string last_played_text(int64_t last_played, int64_t now);

// "" for no time, "under a minute", "5 minutes", "1 hour 20 minutes", "12 hours".
std::string play_time_text(int64_t seconds);

}  // namespace orva
