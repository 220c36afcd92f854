/*
 * Filters and sorts the library into a list of indexes, leaving the library itself untouched, and
 * turns stored times into words. The indexes hold only as long as library.games keeps its order.
 * Upper and lower case are folded for ASCII letters alone, in the search as in the sorting by
 * name.
 */
#include "launcher/game_list.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace orva {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; }

bool contains_folded(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

bool name_before(const LibraryGame& a, const LibraryGame& b) {
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                      [](char x, char y) { return fold(x) < fold(y); });
}

// The local calendar day of `t`, as a count comparable between days.
long local_day(int64_t t) {
  const std::time_t time = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&time, &tm);
  // Days from a civil date (proleptic Gregorian), enough to subtract two.
  const int y = tm.tm_year + 1900 - (tm.tm_mon < 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int m = tm.tm_mon + 1;
  // The year is counted from March, which puts a leap day at its end: 1 March gives (0 + 2) / 5 +
  // 1 - 1 = 0 and 29 February gives 337 + 28 = 365.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + tm.tm_mday - 1;
  return long(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

std::string plural(int64_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

}  // namespace

std::vector<size_t> listed_games(const Library& library, std::string_view search, GameOrder order) {
  std::vector<size_t> out;
  for (size_t i = 0; i < library.games.size(); ++i) {
    if (contains_folded(library.games[i].name, search)) out.push_back(i);
  }
  const auto& games = library.games;
  std::stable_sort(out.begin(), out.end(), [&](size_t ia, size_t ib) {
    const LibraryGame &a = games[ia], &b = games[ib];
    if (a.favourite != b.favourite) return a.favourite;
    // Equal times fall through to the name, which also orders the never-played games among
    // themselves.
    if (order == GameOrder::LastPlayed && a.last_played != b.last_played) return a.last_played > b.last_played;
    return name_before(a, b);
  });
  return out;
}

std::string last_played_text(int64_t last_played, int64_t now) {
  if (last_played <= 0) return "never played";
  // Counts calendar days rather than spans of 24 hours: played at 23:50 and looked at 00:10 gives
  // 1, "yesterday". A time later than now reads as today.
  const long days = local_day(now) - local_day(last_played);
  if (days <= 0) return "played today";
  if (days == 1) return "played yesterday";
  if (days < 7) return "played " + std::to_string(days) + " days ago";
  const std::time_t time = static_cast<std::time_t>(last_played);
  std::tm tm{};
  localtime_r(&time, &tm);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
  return std::string("played on ") + date;
}

std::string play_time_text(int64_t seconds) {
  if (seconds <= 0) return "";
  if (seconds < 60) return "under a minute";
  const int64_t minutes = seconds / 60;
  if (minutes < 60) return plural(minutes, "minute");
  const int64_t hours = minutes / 60;
  // Minutes are dropped from ten hours up and when they are zero: 4800 seconds give 80 minutes, "1
  // hour 20 minutes".
  if (hours >= 10 || minutes % 60 == 0) return plural(hours, "hour");
  return plural(hours, "hour") + " " + plural(minutes % 60, "minute");
}

}  // namespace orva
