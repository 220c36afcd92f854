// zbfont: makes the game's `fonts` file from TrueType or OpenType faces, and
// draws a specimen of a fonts file as a PNG picture.
//
//   zbfont build OUTPUT FACE:HEIGHT[:flags=N][:metric=N]... [--encoding NAME]
//   zbfont specimen FONTS OUTPUT.png [--text TEXT]
//
// zbfont_command_line.cpp describes the arguments (zbfont --help, zbfont(1)).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/font_file.h"
#include "platform/process/file_size_signal.h"
#include "zbfont/font_file_writer.h"
#include "zbfont/rasterise.h"
#include "zbfont/specimen.h"
#include "zbfont/zbfont_command_line.h"

namespace orva::zbfont {
namespace {

bool parse_number(const std::string& s, uint16_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // Base 0 lets the prefix choose the radix: "16" is 16, "0x10" is 16 and "010" is 8.
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  // Trailing characters fail the first test. A number too long for strtoul comes back as
  // ULONG_MAX, which the range test refuses. `out` is written only on success.
  if (*end != 0 || v > 0xFFFF) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// FACE:HEIGHT[:key=value]...; the face is everything before the first
// colon that is followed by the height.
bool parse_request(const std::string& arg, FontRequest& r) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Cuts at each colon, and the piece after the last one is added below: "a.ttf:16:flags=1"
  // becomes "a.ttf", "16" and "flags=1".
  for (size_t colon; (colon = arg.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(arg.substr(start, colon - start));
  parts.push_back(arg.substr(start));
  // A height of 0 or above 255 still passes here; rasterise_font refuses it later with its own
  // message.
  if (parts.size() < 2 || parts[0].empty() || !parse_number(parts[1], r.height)) return false;
  r.face_path = parts[0];
  // Options may come in any order, and the last of a repeated key wins. Without a metric option
  // r.metric stays empty, which tells rasterise_font to use the baseline.
  for (size_t i = 2; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string key = parts[i].substr(0, eq);
    uint16_t value = 0;
    if (!parse_number(parts[i].substr(eq + 1), value)) return false;
    if (key == "flags") {
      r.flags = value;
    } else if (key == "metric") {
      r.metric = value;
    } else {
      return false;
    }
  }
  return true;
}

// zbfont build OUTPUT FACE:HEIGHT...: `operands` after the command.
int build(const std::vector<std::string>& operands, const ZbfontArguments& args, std::string& usage_error) {
  // The comma expression stores the message and then returns 2. A non-empty usage_error is what
  // makes main report a usage error rather than return the status.
  if (args.text_given) return usage_error = "--text is for zbfont specimen", 2;
  if (operands.size() < 2) return usage_error = "build needs OUTPUT and at least one FACE:HEIGHT", 2;
  const std::string& output = operands[0];
  std::vector<FontRequest> requests;
  // All requests are parsed before any face is opened, so a malformed argument ends the command
  // before the slow work.
  for (size_t i = 1; i < operands.size(); ++i) {
    FontRequest r;
    if (!parse_request(operands[i], r))
      return usage_error = "bad font " + operands[i] + " (FACE:HEIGHT[:flags=N][:metric=N])", 2;
    requests.push_back(r);
  }
  // This path prints its own message and leaves usage_error empty, so main returns the 2
  // unchanged. Zero fonts cannot get here, as two operands were required above.
  if (requests.size() > MAX_FONT_SELECT) {
    std::fprintf(stderr, "zbfont: give 1 to %u fonts\n", MAX_FONT_SELECT);
    return 2;
  }
  std::vector<FontImage> fonts;
  // One encoding serves all the fonts. The first font that fails ends the build before anything is
  // written.
  for (FontRequest& r : requests) {
    r.encoding = args.encoding;
    std::string error;
    std::optional<FontImage> f = rasterise_font(r, error);
    if (!f) {
      std::fprintf(stderr, "zbfont: %s\n", error.c_str());
      return 1;
    }
    fonts.push_back(std::move(*f));
  }
  const std::vector<uint8_t> bytes = write_font_file(fonts);
  // The bytes go to a sibling path first, so an existing output is not touched until the rename.
  const std::string temporary = output + ".tmp";
  {
    // The stream lives in its own block so that it is closed before the file is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) {
      std::fprintf(stderr, "zbfont: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "zbfont: cannot write %s\n", output.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

// zbfont specimen FONTS OUTPUT.png: `operands` after the command.
int specimen(const std::vector<std::string>& operands, const ZbfontArguments& args, std::string& usage_error) {
  if (args.encoding_given) return usage_error = "--encoding is for zbfont build", 2;
  if (operands.size() != 2) return usage_error = "specimen needs FONTS and OUTPUT.png", 2;
  std::ifstream in(operands[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zbfont: cannot read %s\n", operands[0].c_str());
    return 1;
  }
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const FontFile fonts = font_file_parse(std::move(bytes));
  std::string error;
  if (!write_specimen(fonts, args.text, operands[1], error)) {
    std::fprintf(stderr, "zbfont: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace orva::zbfont

int main(int argc, char** argv) {
  using namespace orva;
  ignore_file_size_signal();
  // The options store into `args` while the arguments are parsed, so it must be declared before
  // `program` and outlive it.
  zbfont::ZbfontArguments args;
  const ProgramDescription program = zbfont::zbfont_program(args);
  ParsedArguments parsed = parse_arguments(program, std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.outcome == ParseOutcome::Run) {
    // Drops the command name. With no operands the start must stay at begin(), since one past it
    // would lie beyond end().
    const std::vector<std::string> rest(parsed.operands.begin() + (parsed.operands.empty() ? 0 : 1),
                                        parsed.operands.end());
    const std::string command = parsed.operands.empty() ? "" : parsed.operands[0];
    std::string usage_error;
    int status = 2;
    if (command == "build") {
      status = zbfont::build(rest, args, usage_error);
    } else if (command == "specimen") {
      status = zbfont::specimen(rest, args, usage_error);
    } else {
      usage_error = command.empty() ? "no command given (build or specimen)"
                                    : "unknown command " + command + " (build or specimen)";
    }
    // An empty usage_error means the command ran or has already printed its own message. Otherwise
    // the outcome is turned into an error, so it leaves through report_outcome like the outcomes
    // that never reach a command.
    if (usage_error.empty()) return status;
    parsed.outcome = ParseOutcome::Error;
    parsed.error = usage_error;
  }
  return report_outcome(program, parsed.outcome, parsed.error);
}
