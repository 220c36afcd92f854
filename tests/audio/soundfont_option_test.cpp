// The SoundFont as the orva program is told of it: one the user names must
// be one (status 2 and one line saying why), while the environment's and the
// default search's stay warnings.
#include <gtest/gtest.h>

#include <fstream>

#include "../shell/orva_process.h"
#include "audio/audio_options.h"
#include "audio_test_files.h"
#include "support/case_names.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;

// Quits on its first event.
constexpr const char* QUIT_AT_ONCE = R"(
.version 5, 0
.entry EV_INIT, on_init
.entry EV_QUIT, on_quit
on_init:
    li.w r8e, 0
    quit
on_quit:
    li.w r8e, 0
    halt
)";

// One run of the program and what it must end with. For status 2 the first line must be all of
// standard error; for other statuses only the first line is compared.
struct OptionCase {
  const char* what;
  std::vector<std::string> args;  // "@" + name: the path of that file in the game's folder
  std::vector<std::string> env;
  int status;
  std::string first_line;  // of standard error, with "@name" as above; "" for none
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class SoundFontOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SoundFontOption, NamedFileMustBeASoundFont) {
  const OptionCase& c = GetParam();
  GameFolder game(QUIT_AT_ONCE);
  // The stream is a temporary, closed at the end of the statement, so each file is complete on
  // disk before the program starts.
  auto write = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream(game.file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  Bytes riff_sfbk;
  put_id(riff_sfbk, "RIFF");
  // Declares 4100 bytes after the first 8, a file of 4108 in all. Saved as it stands, the 12
  // header bytes give the cut file; once grown to 4108 with zeros they give the complete one.
  put_le(riff_sfbk, 4 + 4096, 4);
  put_id(riff_sfbk, "sfbk");
  write("text.sf2", Bytes(100, 'x'));
  write("empty.sf2", {});
  write("cut.sf2", riff_sfbk);
  riff_sfbk.resize(12 + 4096);
  write("header-only.sf2", riff_sfbk);
  // Replaces the first @name in s by its full path. The name ends at a space, a colon or the end
  // of the text, so "@none.sf2: No such file" gives up none.sf2 and keeps the message after it.
  // Text without an @ comes back unchanged.
  auto expand = [&](std::string s) {
    if (const size_t at = s.find('@'); at != std::string::npos) {
      size_t end = s.find_first_of(" :", at);
      if (end == std::string::npos) end = s.size();
      s.replace(at, end - at, game.file(s.substr(at + 1, end - at - 1)));
    }
    return s;
  };
  std::vector<std::string> args{"--headless"};
  for (const std::string& a : c.args) args.push_back(expand(a));
  std::vector<std::string> env;
  for (const std::string& e : c.env) env.push_back(expand(e));
  OrvaProcess orva(game, args, env);
  EXPECT_EQ(orva.wait(milliseconds(10000)), c.status);
  const std::string err = orva.stderr_text();
  // When find returns npos, substr takes the whole text, so output with no newline, or none at
  // all, compares too.
  EXPECT_EQ(err.substr(0, err.find('\n')), expand(c.first_line)) << err;
  if (c.status == 2) {
    EXPECT_EQ(err, expand(c.first_line) + "\n") << "one line and nothing more";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFontOption,
    ::testing::Values(
        OptionCase{"missing",
                   {"--soundfont", "@none.sf2"},
                   {},
                   2,
                   "orva: cannot open the SoundFont @none.sf2: No such file or directory"},
        OptionCase{"not a SoundFont",
                   {"--soundfont", "@text.sf2"},
                   {},
                   2,
                   "orva: @text.sf2 is not a SoundFont (no RIFF sfbk header)"},
        OptionCase{
            "empty", {"--soundfont", "@empty.sf2"}, {}, 2, "orva: @empty.sf2 is not a SoundFont (no RIFF sfbk header)"},
        OptionCase{"cut short",
                   {"--soundfont", "@cut.sf2"},
                   {},
                   2,
                   "orva: the SoundFont @cut.sf2 is cut short (12 of 4108 bytes)"},
        OptionCase{"a folder", {"--soundfont", "@game"}, {}, 2, "orva: @game is not a SoundFont (not a regular file)"},
        // The header passes; what the load later finds is a warning.
        OptionCase{"complete header", {"--soundfont", "@header-only.sf2"}, {}, 0, ""},
        OptionCase{"in the environment, missing", {}, {"ORVA_SOUNDFONT=@none.sf2"}, 0, ""}),
    orva::test::WhatName{});

TEST(SoundFontOption, InstalledSoundFontRuns) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  GameFolder game(QUIT_AT_ONCE);
  // The recording matters: headless audio loads a SoundFont only when it is being recorded, as the
  // SoundFontWhere cases show, so without --audio-out an empty standard error would say nothing
  // about the load.
  OrvaProcess orva(game, {"--headless", "--soundfont", sf2, "--audio-out", game.file("out.wav")});
  EXPECT_EQ(orva.wait(milliseconds(10000)), 0);
  EXPECT_EQ(orva.stderr_text(), "");
}

}  // namespace
}  // namespace orva::test
