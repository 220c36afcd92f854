/*
 * Applies the defaults and then one game's entries to a table of options. Values go to their
 * option's store at once, in order, so a later entry comes after an earlier one; flags are
 * gathered first and stored at the end. Refusals and unknown keys are added to the caller's
 * problems with the line they came from.
 */
#include "config/settings_merge.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

namespace orva {

namespace {

const OptionSpec* find_key(const std::vector<OptionSpec>& keys, const std::string& name) {
  for (const OptionSpec& o : keys) {
    // An option that ends the program instead of running it counts as unknown here.
    if (name == o.name && o.ends == ParseOutcome::Run) return &o;
  }
  return nullptr;
}

std::optional<bool> truth(const std::string& v) {
  std::string s;
  for (char c : v) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (s == "true" || s == "yes" || s == "on" || s == "1") return true;
  if (s == "false" || s == "no" || s == "off" || s == "0") return false;
  return std::nullopt;
}

// A leading "~/" is the home folder, as in a shell.
std::string expanded(const std::string& value) {
  if (value.rfind("~/", 0) != 0) return value;
  const char* home = std::getenv("HOME");
  // substr(1) keeps the slash: with HOME=/home/me, "~/a.sf2" becomes "/home/me/a.sf2".
  return home && *home ? std::string(home) + value.substr(1) : value;
}

}  // namespace

void apply_config(const ConfigFile& file, const std::string& game, const std::vector<OptionSpec>& keys,
                  std::vector<std::string>& problems) {
  auto problem = [&](const ConfigEntry& e, const std::string& text) {
    problems.push_back(config_problem(file.path, e.line, text + "; ignored"));
  };
  for (const ConfigSection& s : file.sections) {
    // These two are checked in the loop over `entries`; checking them here as well would report
    // their unknown keys twice.
    if (s.name == DEFAULTS_SECTION || s.name == game) continue;
    for (const ConfigEntry& e : s.entries) {
      if (!find_key(keys, e.key)) problem(e, "unknown key " + e.key);
    }
  }
  // Flags are set once both sections are read: a game's "false" undoes the
  // defaults' "true".
  std::map<const OptionSpec*, bool> flags;
  std::vector<ConfigEntry> entries = section_entries(file, DEFAULTS_SECTION);
  // Without this test the defaults would be applied, and their problems reported, twice when the
  // game is the defaults section itself.
  if (game != DEFAULTS_SECTION) {
    const std::vector<ConfigEntry> own = section_entries(file, game);
    entries.insert(entries.end(), own.begin(), own.end());
  }
  for (const ConfigEntry& e : entries) {
    const OptionSpec* o = find_key(keys, e.key);
    if (!o) {
      problem(e, "unknown key " + e.key);
      continue;
    }
    if (!o->value) {
      const std::optional<bool> on = truth(e.value);
      if (!on) {
        problem(e, e.key + ": takes true or false");
        continue;
      }
      flags[o] = *on;
      continue;
    }
    if (!o->store) continue;
    if (const std::string refusal = o->store(expanded(e.value)); !refusal.empty()) problem(e, e.key + ": " + refusal);
  }
  for (const auto& [o, on] : flags) {
    // A flag's store can just turn it on, so one that ends up false is not stored at all.
    if (on && o->store) o->store("");
  }
}

}  // namespace orva
