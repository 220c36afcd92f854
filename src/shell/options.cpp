#include "shell/options.h"

#include <cstdlib>

namespace orva {

namespace {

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

}  // namespace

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
         "  --help               show this text\n"
         "  --version            show the version\n"
         "\n"
         "keys the runtime keeps for itself (the game never sees them):\n"
         "  Ctrl+Q               quit (the game is asked first; a second Ctrl+Q\n"
         "                       while it has not answered quits at once)\n"
         "  Alt+Enter            enter or leave full screen\n"
         "  Ctrl+F12             save a screenshot of the game's screen as PNG\n";
}

std::string version_text() { return "orva 0.1.0\n"; }

ParseResult parse_command_line(const std::vector<std::string>& args, CommandLine& out) {
  auto error = [](std::string text) { return ParseResult{ParseOutcome::Error, std::move(text)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) -> bool {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") return {ParseOutcome::Help, {}};
    if (a == "--version") return {ParseOutcome::Version, {}};
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--fullscreen") {
      out.full_screen = true;
    } else if (a == "--debug-log" || a == "--trace" || a == "--name" || a == "--data-dir" ||
               a == "--screen" || a == "--scale" || a == "--screenshot-dir") {
      std::string v;
      if (!value(v)) return error(a + " needs a value");
      if (a == "--debug-log") out.debug_log_path = v;
      if (a == "--trace") out.trace_path = v;
      if (a == "--name") out.name = v;
      if (a == "--data-dir") out.data_dir = v;
      if (a == "--screenshot-dir") {
        if (v.empty()) return error("--screenshot-dir needs a folder");
        out.screenshot_dir = v;
      }
      if (a == "--scale") {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || n < 1 || n > 8) return error("--scale takes a whole number from 1 to 8");
        out.scale = static_cast<int>(n);
      }
      if (a == "--screen" && !parse_size(v, out.screen_width, out.screen_height)) {
        return error("--screen takes WIDTHxHEIGHT, e.g. 1280x1024");
      }
    } else if (!a.empty() && a[0] == '-') {
      return error("unknown option " + a);
    } else if (out.game_path.empty()) {
      out.game_path = a;
    } else {
      return error("only one GAME may be given");
    }
  }
  if (out.game_path.empty()) return error("no GAME given");
  return {};
}

}  // namespace orva
