/*
 * Builds the one table that defines orva's command line and uses it to fill a CommandLine from an
 * argument list. The options carry closures that refer to the caller's CommandLine, so parsing
 * writes its fields directly, and the choice between a library action, the launcher and a game
 * comes afterwards because it depends on what was stored. The local number parsers give those
 * closures all-or-nothing reading. The help and version texts come from the same table, bound to a
 * throwaway CommandLine.
 */
#include "command_line/options.h"

#include <cerrno>
#include <cstdlib>

#ifndef ORVA_VERSION
#error "ORVA_VERSION is defined by the build"
#endif

namespace orva {

namespace {

// Writes the two outputs only when both numbers pass, so a refused value leaves the earlier size
// in place. For "800x600" the x is at index 3: the first strtol must stop there and the second
// must reach the end of the text.
bool parse_size(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  // Stopping before the x means something other than a number precedes it, as in "80ax600". With
  // nothing before the x, strtol stops on it at once with 0, so "x600" passes here and fails the w
  // < 1 test.
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  // "800x" gives h = 0 and "800x600x2" stops at its second x, so both fail here. strtol clamps a
  // number too large for long, which is still over the limit, so errno need not be checked. The
  // limits also keep the casts to int lossless.
  if (*end != '\0' || w < 1 || h < 1 || w > 16383 || h > 16383) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool parse_whole_ll(const std::string& text, long long low, long long high, long long& out) {
  // strtoll would read an empty text as 0 and stop at its terminator, so without this test ""
  // would be a valid --volume.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would refuse a good number.
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || n < low || n > high) return false;
  out = n;
  return true;
}

bool parse_whole(const std::string& text, long low, long high, long& out) {
  long long n = 0;
  if (!parse_whole_ll(text, low, high, n)) return false;
  // The bounds are longs, so a number accepted between them fits in a long.
  out = static_cast<long>(n);
  return true;
}

// Stores a whole number from `low` to `high`; `refusal` for anything else.
auto whole_into(int& field, long low, long high, const char* refusal) {
  // The closure keeps a reference to the field and the bare pointer to the refusal, so both must
  // outlive it; the callers pass string literals. The bounds must fit in an int for the cast
  // below. A refused value leaves the field as it was.
  return [&field, low, high, refusal](const std::string& v) {
    long n = 0;
    if (!parse_whole(v, low, high, n)) return std::string(refusal);
    field = static_cast<int>(n);
    return std::string();
  };
}

}  // namespace

// The stores refer to fields of `c`, so `c` must outlive the returned description and its copies.
// Building the table changes nothing in `c`; running a store does.
ProgramDescription orva_program(CommandLine& c) {
  ProgramDescription p;
  p.name = "orva";
  p.version = ORVA_VERSION;
  p.summary = "run a game made of a program image and its resources";
  p.synopsis = {"[options] GAME", "[options]", "--library add PATH... | scan DIR | list | remove NAME|PATH"};
  p.description = {
      "Runs the game in GAME: a folder holding main.zb and the game's resources, a NAME.app bundle "
      "(its resources in Contents/Resources/), or the main.zb file inside either.",
      "The game runs in one window; everything it draws, plays, prints or saves goes through the runtime.",
      "GAME may also be the name of a game in the player's library when no folder of that name exists. "
      "Without GAME, the launcher opens: a window listing the library's games to play, add and remove.",
  };
  // A row gives long name, short name, placeholder, help and store; `ends` keeps its default of
  // Run. Limits and defaults in the help are plain text: the 1 to 8 of --scale stands in its help,
  // bounds and refusal, and 1280x1024 repeats CommandLine's initial values, so they must be
  // changed together.
  p.options = {
      help_option(),
      version_option(),
      {"config", 0, "FILE",
       "read the player's settings from FILE instead of ${XDG_CONFIG_HOME:-$HOME/.config}/orva/orva.conf "
       "(see configuration file below)",
       store_nonempty(c.config_path, "--config needs a file name")},
      {"headless", 0, nullptr,
       "run without a window or sound device; messages go to standard error and are answered at once",
       store_flag(c.headless)},
      {"screen", 0, "WxH", "display size in headless mode (default 1280x1024)",
       [&c](const std::string& v) {
         if (!parse_size(v, c.screen_width, c.screen_height)) {
           return std::string("--screen takes WIDTHxHEIGHT, e.g. 1280x1024");
         }
         return std::string();
       }},
      {"name", 0, "NAME",
       "the game's display name (default: the ZRKGameName of its Info.plist, else the folder's name)",
       store_text(c.name)},
      {"data-dir", 0, "DIR",
       "keep the game's data in DIR/Talvenor/NAME/ instead of "
       "${XDG_DATA_HOME:-$HOME/.local/share}/Talvenor/NAME/",
       store_text(c.data_dir)},
      {"debug-log", 0, "FILE", "where the game's debug lines go (- for standard error; default none)",
       store_text(c.debug_log_path)},
      {"trace", 0, "FILE", "log every event run with its result and instruction count (- for standard error)",
       store_text(c.trace_path)},
      {"fullscreen", 0, nullptr, "start in full screen", store_flag(c.full_screen)},
      {"scale", 0, "N",
       "show each screen pixel as N x N window points (1-8; without it, the desktop's scale on a high-density "
       "display where the window fits: GDK_SCALE, QT_SCALE_FACTOR or an Xft.dpi of 144 and up gives 2)",
       whole_into(c.scale, 1, 8, "--scale takes a whole number from 1 to 8")},
      {"screenshot-dir", 0, "DIR",
       "where Ctrl+F12 saves screenshots (default: the pictures folder of the XDG user directories)",
       store_nonempty(c.screenshot_dir, "--screenshot-dir needs a folder")},
      {"soundfont", 0, "FILE",
       "the General MIDI SoundFont for music (default: $ORVA_SOUNDFONT, else the system's "
       "/usr/share/sounds/sf2/default-GM.sf2, else the first one found there; without one music is silent)",
       store_text(c.soundfont)},
      {"audio-out", 0, "FILE.wav", "also record everything the game plays to FILE.wav",
       store_nonempty(c.audio_out, "--audio-out needs a file name")},
      {"volume", 0, "N", "sound and music volume, 0 to 100 (default 100)",
       whole_into(c.volume, 0, 100, "--volume takes a whole number from 0 to 100")},
      {"mute", 0, nullptr, "play no sound", store_flag(c.mute)},
      {"script", 0, "FILE", "feed the timed input and window actions in FILE, as if typed (see docs/scripted-runs.md)",
       store_nonempty(c.script_path, "--script needs a file name")},
      {"record", 0, "FILE", "write the player's input with its times into FILE, as a script that --script plays again",
       store_nonempty(c.record_path, "--record needs a file name")},
      {"clock", 0, "virtual|wall",
       "virtual: the game's clock, ticks and pauses follow the script's time, not the wall clock, so every replay "
       "and its screenshots come out the same, as fast as the machine allows (headless only; the default for "
       "headless runs with --script or --screenshot-at); wall: real time",
       [&c](const std::string& v) {
         // The match is exact, so "Virtual" is refused. Unset cannot be asked for: it remains when
         // the option is absent, which keeps the default apart from a choice.
         if (v == "virtual") {
           c.clock = CommandLine::Clock::Virtual;
         } else if (v == "wall") {
           c.clock = CommandLine::Clock::Wall;
         } else {
           return std::string("--clock takes virtual or wall");
         }
         return std::string();
       }},
      {"debug", 0, nullptr,
       "stop before the first event and take debugging commands on the terminal: breakpoints, stepping, "
       "registers, memory, disassembly (help lists them)",
       store_flag(c.debug)},
      {"library", 0, "ACTION",
       "change or show the game library and end: add PATH... (games' folders, bundles or main.zb files), "
       "scan DIR (every game below DIR), list (a game a line: its name, a tab, its path), remove NAME|PATH",
       store_nonempty(c.library_action, "--library needs add, scan, list or remove")},
      {"screenshot-at", 0, "MS:FILE.png",
       "write the game's screen to FILE.png MS milliseconds after start-up (may be repeated)",
       [&c](const std::string& v) {
         // The first colon splits the value, so the path may hold more of them: "1500:a:b.png"
         // gives 1500 and "a:b.png".
         const size_t colon = v.find(':');
         long long ms = 0;
         // Without the npos test "1500" would pass as both time and path, since npos + 1 wraps to
         // 0. A colon at the end means no path, and ":a.png" fails because parse_whole_ll refuses
         // the empty number.
         if (colon == std::string::npos || colon + 1 == v.size() ||
             !parse_whole_ll(v.substr(0, colon), 0, 86'400'000, ms)) {
           return std::string("--screenshot-at takes MS:FILE.png, e.g. 1500:start.png");
         }
         c.screenshots_at.push_back({ms, v.substr(colon + 1)});
         return std::string();
       }},
  };
  // Each section gives its title, its terms, then its paragraphs; a bare {} before the paragraphs
  // holds the place of the empty term list. The texts name options by hand, such as those that are
  // no configuration keys, so a new option may need a change here too.
  p.sections = {
      {"keys the runtime keeps for itself (the game never sees them)",
       {{"Ctrl+Q", "quit (the game is asked first; a second Ctrl+Q while it has not answered quits at once)"},
        {"Alt+Enter", "enter or leave full screen"},
        {"Ctrl+F12", "save a screenshot of the game's screen as PNG"},
        {"Back+Start", "on a game controller: quit, as Ctrl+Q"}},
       {"The configuration file can give each of the three keys another chord (quit-key, fullscreen-key, "
        "screenshot-key)."}},
      {"configuration file",
       {},
       {"${XDG_CONFIG_HOME:-$HOME/.config}/orva/orva.conf (or the FILE of --config) holds the player's settings "
        "of the runtime, which no game sees or changes. Its [orva] section holds the defaults, and a section named "
        "after a game's display name holds that game's own; the command line wins over the game's section, which "
        "wins over the defaults. Keys are the long names of the options above (not --config, --name, --script, "
        "--record, --debug, --trace, --audio-out, --screenshot-at, --library); an option without a value takes true or "
        "false. "
        "Lines starting with # or ; are comments. An unknown key or a bad value is reported with its file and line "
        "and ignored.",
        "Keys of the file alone: quit-key, fullscreen-key and screenshot-key (a key such as ctrl+q, alt+return, "
        "f11); controller (the game controller whose name holds the text; none: no controller); "
        "controller-speed (pointer speed, view pixels a second), controller-dead-zone and controller-slow "
        "(percent); controller-BUTTON (a, b, x, y, back, start, leftshoulder, rightshoulder, leftstick, "
        "rightstick, dpup, dpdown, dpleft, dpright, guide, misc) = a key, mouse-left, mouse-right, mouse-middle "
        "or none. A controller's D-pad gives the arrow keys, A Return, B Escape, the left stick moves the pointer "
        "(slowly with the left trigger held), the right shoulder clicks and the left shoulder right-clicks. Its "
        "mappings come from SDL's database, ${XDG_CONFIG_HOME:-$HOME/.config}/orva/gamecontrollerdb.txt and "
        "SDL_GAMECONTROLLERCONFIG.",
        "The window's last place and size are kept per game in "
        "${XDG_STATE_HOME:-$HOME/.local/state}/orva/windows."}},
      {"an example configuration file",
       {{"[orva]", "the defaults of every game:"},
        {"scale = 2", "each screen pixel as 2 x 2 points"},
        {"volume = 60", ""},
        {"quit-key = ctrl+w", "Ctrl+W quits instead of Ctrl+Q"},
        {"[Castle Quest]", "the game whose display name is Castle Quest:"},
        {"fullscreen = true", ""},
        {"controller-x = space", "the controller's X button presses Space"}},
       {}},
      {"files",
       {},
       {"The game's settings and saved files go to its data folder (see --data-dir); printouts go to its "
        "Printouts folder there, as PDF, and open in the desktop's viewer ($ORVA_PDF_VIEWER, else xdg-open)."}},
      {"environment",
       {{"XDG_DATA_HOME, HOME", "where data folders and the game library (orva/library) go"},
        {"XDG_CACHE_HOME", "where the launcher keeps the games' pictures (orva/)"},
        {"XDG_CONFIG_HOME", "where the configuration file is"},
        {"XDG_STATE_HOME", "where window places are kept"},
        {"SDL_GAMECONTROLLERCONFIG", "more game controller mappings"},
        {"ORVA_SOUNDFONT", "the SoundFont when --soundfont is not given"},
        {"ORVA_PDF_VIEWER", "the program that opens printouts (set but empty: none is opened)"},
        {"SDL_VIDEODRIVER, SDL_AUDIODRIVER", "SDL's own choice of drivers"}},
       {}},
      {"exit status",
       {{"0", "the game ended"},
        {"1",
         "the game could not start: its folder, its program image or its fonts file is missing or unusable, or "
         "there is no place for its data (neither XDG_DATA_HOME nor HOME is set); standard error and a message "
         "box say which file and why. A data folder that cannot be written does not stop the game: each save "
         "that fails is reported on standard error"},
        {"2", "a usage error, or a file named on the command line cannot be used"},
        {"1 after the game ran", "the game did not finish quitting in time and was ended without it"},
        {"SIGINT, SIGTERM, SIGHUP",
         "the game was interrupted (SIGHUP also when the display went away): it ran its ending first, then the "
         "process ended by the same signal (a shell reports 130, 143, 129)"}},
       {}},
  };
  p.see_also = {"zbasm(1)", "zbdis(1)", "zbfont(1)"};
  return p;
}

// Pass a fresh CommandLine: fields whose option is absent keep what they held. From a fresh one,
// Run with both game_path and library_action empty means the launcher.
ParseResult parse_command_line(const std::vector<std::string>& args, CommandLine& out) {
  const ProgramDescription program = orva_program(out);
  ParsedArguments parsed = parse_arguments(program, args);
  // This comes first because a library action takes any number of operands, which the one-operand
  // rule below would refuse: `--library add A B` leaves "add" with A and B, `--library list`
  // leaves none. Whether the action is a known one is not checked here.
  if (parsed.outcome == ParseOutcome::Run && !out.library_action.empty()) {
    out.library_arguments = parsed.operands;
    return {};
  }
  // No GAME opens the launcher, which needs a window.
  if (parsed.outcome == ParseOutcome::Run && parsed.operands.empty() && !out.headless) return {};
  // A headless run without GAME gets here and becomes a usage error. Help, Version and earlier
  // errors pass through too and are returned by the next test, after which operands[0] must exist.
  require_one_operand(parsed, "GAME");
  if (parsed.outcome != ParseOutcome::Run) return {parsed.outcome, parsed.error};
  out.game_path = parsed.operands[0];
  return {};
}

std::string usage_text() {
  // The table needs a CommandLine for its stores to refer to even when just its texts are wanted.
  CommandLine unused;
  return help_text(orva_program(unused));
}

std::string version_text() {
  CommandLine unused;
  return version_line(orva_program(unused));
}

}  // namespace orva
