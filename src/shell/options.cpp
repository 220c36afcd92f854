/*
 * Turns the argument list into a CommandLine in one pass from left to right. Plain switches are
 * set in the loop itself, while options with a value go through a table of functions that check
 * and store it and report a problem as text, an empty text meaning success. The first error,
 * --help or --version ends the pass, and whatever was stored before it stays in the output.
 */
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>

namespace orva {

namespace {

// Both numbers must fill their side of the first 'x': for "1280x1024" the first strtol has to stop
// exactly at index 4 and the second at the end of the text. A missing number reads as 0 and fails
// the lower limit, so "x1024" and "1280x" are refused. An overflow comes back as the largest long
// and fails the upper limit. On failure `width` and `height` keep their old values.
bool parse_size(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0' || w < 1 || h < 1 || w > 16383 || h > 16383) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The empty text is refused first because strtoll reads it as 0 with nothing left over, which
// would pass wherever 0 is in range, as for --volume. errno is cleared because strtoll sets it on
// overflow but does not reset it on success. `out` changes only on success.
bool parse_whole_ll(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || n < low || n > high) return false;
  out = n;
  return true;
}

// The limits are themselves longs, so a value that passed the range check fits the narrower type
// and the cast loses nothing.
bool parse_whole(const std::string& text, long low, long high, long& out) {
  long long n = 0;
  if (!parse_whole_ll(text, low, high, n)) return false;
  out = static_cast<long>(n);
  return true;
}

}  // namespace

// Ranges and defaults are written out by hand here, such as 1-8 for --scale, while the checks sit
// in parse_command_line; a change to one needs the other.
std::string usage_text() {
  return "usage: orva [options] GAME\n"
         "\n"
         "Runs the game in GAME: a folder holding main.zb and the game's resources,\n"
         "or a NAME.app bundle.\n"
         "\n"
         "options:\n"
         "  --headless           run without a window or sound device; messages go to\n"
         "                       standard error and are answered at once\n"
         "  --screen WxH         display size in headless mode (default 1280x1024)\n"
         "  --name NAME          the game's display name (default: the ZRKGameName of\n"
         "                       its Info.plist, else the folder's name)\n"
         "  --data-dir DIR       keep the game's data in DIR/Talvenor/NAME/ instead of\n"
         "                       ${XDG_DATA_HOME:-$HOME/.local/share}/Talvenor/NAME/\n"
         "  --debug-log FILE     where the game's debug lines go (default standard error)\n"
         "  --trace FILE         log every event run with its result and instruction\n"
         "                       count (- for standard error)\n"
         "  --fullscreen         start in full screen\n"
         "  --scale N            show each screen pixel as N x N window points (1-8)\n"
         "  --screenshot-dir DIR where Ctrl+F12 saves screenshots (default: the\n"
         "                       pictures folder of the XDG user directories)\n"
         "  --soundfont FILE     the General MIDI SoundFont for music (default:\n"
         "                       $ORVA_SOUNDFONT, else the first one found in\n"
         "                       /usr/share/sounds/sf2; without one music is silent)\n"
         "  --audio-out FILE.wav also record everything the game plays to FILE.wav\n"
         "  --volume N           sound and music volume, 0 to 100 (default 100)\n"
         "  --mute               play no sound\n"
         "  --script FILE        feed the timed input and window actions in FILE, as if\n"
         "                       typed (see docs/scripted-runs.md)\n"
         "  --record FILE        write the player's input with its times into FILE, as a\n"
         "                       script that --script plays again\n"
         "  --screenshot-at MS:FILE.png\n"
         "                       write the game's screen to FILE.png MS milliseconds\n"
         "                       after start-up (may be repeated)\n"
         "  --help               show this text\n"
         "  --version            show the version\n"
         "\n"
         "keys the runtime keeps for itself (the game never sees them):\n"
         "  Ctrl+Q               quit (the game is asked first; a second Ctrl+Q\n"
         "                       while it has not answered quits at once)\n"
         "  Alt+Enter            enter or leave full screen\n"
         "  Ctrl+F12             save a screenshot of the game's screen as PNG\n"
         "\n"
         "files:\n"
         "  the game's settings and saved files go to its data folder (see --data-dir);\n"
         "  printouts go to its Printouts folder there, as PDF, and open in the\n"
         "  desktop's viewer ($ORVA_PDF_VIEWER, else xdg-open)\n"
         "\n"
         "environment:\n"
         "  XDG_DATA_HOME, HOME  where data folders go\n"
         "  ORVA_SOUNDFONT       the SoundFont when --soundfont is not given\n"
         "  ORVA_PDF_VIEWER      the program that opens printouts\n"
         "  SDL_VIDEODRIVER, SDL_AUDIODRIVER  SDL's own choice of drivers\n";
}

std::string version_text() { return "orva 0.1.0\n"; }

// Repeating an option with a value replaces the earlier value, except for --screenshot-at, which
// adds one more entry each time.
ParseResult parse_command_line(const std::vector<std::string>& args, CommandLine& out) {
  auto error = [](std::string text) { return ParseResult{ParseOutcome::Error, std::move(text)}; };
  // Options that take a value: each checks and stores it, or returns an
  // error text.
  using Store = std::string (*)(const std::string&, CommandLine&);
  struct ValueOption {
    const char* name;
    Store store;
  };
  // Names are compared whole, so "--name=X" is an unknown option and the value has to be the next
  // argument. The lambdas capture nothing, which is what lets them convert to the plain function
  // pointer Store. The one-line entries use the comma operator to assign first and then return the
  // empty text for success.
  static const ValueOption VALUE_OPTIONS[] = {
      {"--debug-log", [](const std::string& v, CommandLine& c) { return c.debug_log_path = v, std::string(); }},
      {"--trace", [](const std::string& v, CommandLine& c) { return c.trace_path = v, std::string(); }},
      {"--name", [](const std::string& v, CommandLine& c) { return c.name = v, std::string(); }},
      {"--data-dir", [](const std::string& v, CommandLine& c) { return c.data_dir = v, std::string(); }},
      {"--screenshot-dir",
       [](const std::string& v, CommandLine& c) {
         if (v.empty()) return std::string("--screenshot-dir needs a folder");
         c.screenshot_dir = v;
         return std::string();
       }},
      {"--scale",
       [](const std::string& v, CommandLine& c) {
         long n = 0;
         if (!parse_whole(v, 1, 8, n)) return std::string("--scale takes a whole number from 1 to 8");
         c.scale = static_cast<int>(n);
         return std::string();
       }},
      {"--screen",
       [](const std::string& v, CommandLine& c) {
         if (!parse_size(v, c.screen_width, c.screen_height)) {
           return std::string("--screen takes WIDTHxHEIGHT, e.g. 1280x1024");
         }
         return std::string();
       }},
      {"--soundfont", [](const std::string& v, CommandLine& c) { return c.soundfont = v, std::string(); }},
      {"--audio-out",
       [](const std::string& v, CommandLine& c) {
         if (v.empty()) return std::string("--audio-out needs a file name");
         c.audio_out = v;
         return std::string();
       }},
      {"--volume",
       [](const std::string& v, CommandLine& c) {
         long n = 0;
         if (!parse_whole(v, 0, 100, n)) return std::string("--volume takes a whole number from 0 to 100");
         c.volume = static_cast<int>(n);
         return std::string();
       }},
      {"--script",
       [](const std::string& v, CommandLine& c) {
         if (v.empty()) return std::string("--script needs a file name");
         c.script_path = v;
         return std::string();
       }},
      {"--record",
       [](const std::string& v, CommandLine& c) {
         if (v.empty()) return std::string("--record needs a file name");
         c.record_path = v;
         return std::string();
       }},
      {"--screenshot-at",
       [](const std::string& v, CommandLine& c) {
         // The first colon separates the two parts, so the file name may hold more of them:
         // "1500:a:b.png" gives 1500 and "a:b.png". The time may be at most 86'400'000 ms, which
         // is one day, and an empty time fails in parse_whole_ll.
         const size_t colon = v.find(':');
         long long ms = 0;
         if (colon == std::string::npos || colon + 1 == v.size() ||
             !parse_whole_ll(v.substr(0, colon), 0, 86'400'000, ms)) {
           return std::string("--screenshot-at takes MS:FILE.png, e.g. 1500:start.png");
         }
         c.screenshots_at.push_back({ms, v.substr(colon + 1)});
         return std::string();
       }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes effect when the loop reaches it: a mistake further right goes unreported, but one
    // further left has already returned its error.
    if (a == "--help" || a == "-h") return {ParseOutcome::Help, {}};
    if (a == "--version") return {ParseOutcome::Version, {}};
    if (a == "--headless") {
      out.headless = true;
      continue;
    }
    if (a == "--fullscreen") {
      out.full_screen = true;
      continue;
    }
    if (a == "--mute") {
      out.mute = true;
      continue;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& o : VALUE_OPTIONS) {
      if (a == o.name) option = &o;
    }
    if (option) {
      // The next argument is taken as the value whatever it looks like, so "--name --mute" sets
      // the name to "--mute" and does not mute. The ++i below keeps it from being read again as an
      // option.
      if (i + 1 >= args.size()) return error(a + " needs a value");
      const std::string problem = option->store(args[++i], out);
      if (!problem.empty()) return error(problem);
    } else if (!a.empty() && a[0] == '-') {
      // A lone "-" ends up here as well; it has a meaning only as an option's value, as with
      // --trace.
      return error("unknown option " + a);
    } else if (out.game_path.empty()) {
      // An empty argument also lands here and leaves the path empty, so a later GAME is still
      // accepted, and without one the check after the loop reports it.
      out.game_path = a;
    } else {
      return error("only one GAME may be given");
    }
  }
  if (out.game_path.empty()) return error("no GAME given");
  return {};
}

}  // namespace orva
