// The command line: the option table's parsing, the GAME path forms, and the
// orva program's answers (status, first line) to whole command lines.
#include "command_line/options.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "asm/assembler.h"
#include "command_line/game_path.h"
#include "support/case_names.h"

extern char** environ;

namespace orva {
namespace {

namespace fs = std::filesystem;

// One accepted command line and what it must store. `what` also becomes the test's name, by way of
// sanitized_name, and `check` holds the expectations that belong to this case alone.
struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const CommandLine&)> check;
};

class AcceptedOptions : public ::testing::TestWithParam<OptionCase> {};

// A command line such as a bare "--headless" is refused for want of a GAME, so a case that lists
// only options gets "game" appended. It goes last, which also shows that the final option did not
// swallow it as a value.
TEST_P(AcceptedOptions, AreStored) {
  const OptionCase& c = GetParam();
  CommandLine cl;
  // Cases with "--" give GAME themselves.
  const bool gives_game = std::find(c.args.begin(), c.args.end(), "--") != c.args.end();
  std::vector<std::string> args = c.args;
  if (!gives_game) args.push_back("game");
  const ParseResult r = parse_command_line(args, cl);
  // A refused line ends the test here, so `check` does not judge a CommandLine that was filled
  // only part of the way.
  ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.error;
  if (!gives_game) {
    EXPECT_EQ(cl.game_path, "game");
  }
  c.check(cl);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, AcceptedOptions,
    ::testing::Values(
        OptionCase{"desktop",
                   {"--fullscreen", "--scale", "3", "--screenshot-dir", "/tmp/shots"},
                   [](const CommandLine& cl) {
                     EXPECT_TRUE(cl.full_screen);
                     EXPECT_EQ(cl.scale, 3);
                     EXPECT_EQ(cl.screenshot_dir, "/tmp/shots");
                     EXPECT_FALSE(cl.headless);
                   }},
        OptionCase{"headless",
                   {"--headless", "--screen", "800x600"},
                   [](const CommandLine& cl) {
                     EXPECT_TRUE(cl.headless);
                     EXPECT_EQ(cl.screen_width, 800);
                     EXPECT_EQ(cl.screen_height, 600);
                   }},
        OptionCase{"names and logs",
                   {"--name", "My Game", "--data-dir", "/tmp/d", "--debug-log", "/tmp/log", "--trace", "-"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.name, "My Game");
                     EXPECT_EQ(cl.data_dir, "/tmp/d");
                     EXPECT_EQ(cl.debug_log_path, "/tmp/log");
                     EXPECT_EQ(cl.trace_path, "-");
                   }},
        OptionCase{"sound",
                   {"--soundfont", "/tmp/gm.sf2", "--audio-out", "/tmp/out.wav", "--volume", "0", "--mute"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.soundfont, "/tmp/gm.sf2");
                     EXPECT_EQ(cl.audio_out, "/tmp/out.wav");
                     // Zero is the lowest volume accepted, the range being 0 to 100, so it must be
                     // stored as a value and not taken for a missing one.
                     EXPECT_EQ(cl.volume, 0);
                     EXPECT_TRUE(cl.mute);
                   }},
        OptionCase{"scripted run",
                   {"--script", "run.txt", "--record", "rec.txt", "--screenshot-at", "1500:a.png", "--screenshot-at",
                    "0:b:c.png"},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.script_path, "run.txt");
                     EXPECT_EQ(cl.record_path, "rec.txt");
                     // The option may be repeated, and each use adds an entry in the order given,
                     // not sorted by time: 1500 stays ahead of 0. The size is asserted first
                     // because the next lines index the vector.
                     ASSERT_EQ(cl.screenshots_at.size(), 2u);
                     EXPECT_EQ(cl.screenshots_at[0].at_ms, 1500);
                     EXPECT_EQ(cl.screenshots_at[0].path, "a.png");
                     EXPECT_EQ(cl.screenshots_at[1].at_ms, 0);
                     EXPECT_EQ(cl.screenshots_at[1].path, "b:c.png") << "only the first colon separates";
                   }},
        OptionCase{"values after an equals sign",
                   {"--scale=2", "--name=A=B", "--trace=-", "--screen=640x480", "--data-dir="},
                   [](const CommandLine& cl) {
                     EXPECT_EQ(cl.scale, 2);
                     EXPECT_EQ(cl.name, "A=B") << "only the first equals sign separates";
                     EXPECT_EQ(cl.trace_path, "-");
                     EXPECT_EQ(cl.screen_width, 640);
                     // An empty value is accepted here, while --script, --record and --audio-out
                     // refuse one in the test of bad values.
                     EXPECT_EQ(cl.data_dir, "");
                   }},
        OptionCase{"a value that looks like an option",
                   {"--name", "--fullscreen"},
                   [](const CommandLine& cl) {
                     // An option that needs a value takes the next argument whatever it looks
                     // like, so --fullscreen becomes the name and full_screen stays off.
                     EXPECT_EQ(cl.name, "--fullscreen");
                     EXPECT_FALSE(cl.full_screen);
                   }},
        OptionCase{"options after GAME and after a double dash",
                   {"--mute", "--", "--headless"},
                   [](const CommandLine& cl) {
                     // --mute stands before the double dash and still counts as an option. What
                     // follows the dash is GAME even when it is spelled like an option.
                     EXPECT_TRUE(cl.mute);
                     EXPECT_FALSE(cl.headless);
                     EXPECT_EQ(cl.game_path, "--headless");
                   }},
        OptionCase{"a lone dash is GAME", {"--", "-"}, [](const CommandLine& cl) { EXPECT_EQ(cl.game_path, "-"); }}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return test::sanitized_name(info.param.what); });

// Each bad value is tried in both spellings, for example {"--scale", "9", "game"} and
// {"--scale=9", "game"}. Both must fail with a message that contains the option's name. A value
// such as "-1" must therefore be reported as a bad --scale and not as an unknown option.
TEST(CommandLineOptions, BadValuesAreRefusedNamingTheOption) {
  // The numbers sit just outside the ranges: 0 and 9 around a scale of 1 to 8, -1 and 101 around a
  // volume of 0 to 100. The rest are malformed, such as "2x" with trailing text, "800x" with no
  // height, or "12:" with no path after the time.
  const std::vector<std::pair<std::string, std::vector<std::string>>> bad = {
      {"--scale", {"0", "9", "-1", "2x", "", "1.5"}},
      {"--volume", {"-1", "101", "loud", ""}},
      {"--screen", {"800", "0x600", "800x", "x600", "99999x10"}},
      {"--screenshot-at", {"", "a.png", "12:", "-5:a.png", "x:a.png"}},
      {"--audio-out", {""}},
      {"--script", {""}},
      {"--record", {""}},
  };
  for (const auto& [option, values] : bad) {
    for (const std::string& value : values) {
      for (const std::vector<std::string>& args :
           {std::vector<std::string>{option, value, "game"}, std::vector<std::string>{option + "=" + value, "game"}}) {
        // Every attempt gets a fresh CommandLine, so nothing stored by an earlier one can affect
        // the result.
        CommandLine cl;
        const ParseResult r = parse_command_line(args, cl);
        EXPECT_EQ(r.outcome, ParseOutcome::Error) << args[0] << " " << value;
        EXPECT_NE(r.error.find(option), std::string::npos) << r.error;
      }
    }
    // With the option as the last argument there is nothing left to take as its value. GAME comes
    // first here, so a missing GAME cannot be the cause of the error.
    CommandLine cl;
    EXPECT_EQ(parse_command_line({"game", option}, cl).outcome, ParseOutcome::Error) << option << " without a value";
  }
}

// Arguments are judged from left to right. "-h" ahead of the unknown --frobnicate gives Help, and
// after "--" the word --help is merely GAME. An attached value, as in --version=1, is an error
// because the option takes none.
TEST(CommandLineOptions, HelpAndVersionWinOverWhatFollows) {
  // Two positional arguments are normally one too many, but --library makes "add a b" acceptable.
  // An empty command line is valid too, while --headless alone is not.
  const std::vector<std::pair<std::vector<std::string>, ParseOutcome>> cases = {
      {{}, ParseOutcome::Run},  // the launcher
      {{"--headless"}, ParseOutcome::Error},
      {{"a", "b"}, ParseOutcome::Error},
      {{"--library", "add", "a", "b"}, ParseOutcome::Run},
      {{"--frobnicate", "a"}, ParseOutcome::Error},
      {{"--help"}, ParseOutcome::Help},
      {{"-h", "--frobnicate"}, ParseOutcome::Help},
      {{"--version"}, ParseOutcome::Version},
      {{"-V"}, ParseOutcome::Version},
      {{"--version=1"}, ParseOutcome::Error},
      {{"--", "--help"}, ParseOutcome::Run},
  };
  for (const auto& [args, outcome] : cases) {
    CommandLine cl;
    EXPECT_EQ(parse_command_line(args, cl).outcome, outcome) << ::testing::PrintToString(args);
  }
}

TEST(CommandLineOptions, HelpListsEveryOptionKeyAndVariable) {
  const std::string help = usage_text();
  // These names are written out by hand instead of being read from the option table, so an entry
  // that drops out of the help text is noticed. A new option has to be added here as well.
  for (const char* text : {"--headless",      "--screen",       "--name",          "--data-dir",       "--debug-log",
                           "--trace",         "--fullscreen",   "--scale",         "--screenshot-dir", "--soundfont",
                           "--audio-out",     "--volume",       "--mute",          "--script",         "--record",
                           "--screenshot-at", "-h, --help",     "-V, --version",   "Ctrl+Q",           "Alt+Enter",
                           "Ctrl+F12",        "ORVA_SOUNDFONT", "ORVA_PDF_VIEWER", "XDG_DATA_HOME",    "Printouts"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  std::istringstream lines(help);
  // At most 79 characters a line, so that the text does not wrap on a terminal 80 columns wide.
  // The size is counted in bytes, so a non-ASCII character counts more than once.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLineOptions, ManualPageHasEveryOptionOfTheTable) {
  CommandLine unused;
  // The page is generated from the same table that the loop below walks, so a new option is
  // checked without any change to this test.
  const ProgramDescription program = orva_program(unused);
  const std::string page = manual_page(program);
  // Dated (YYYY-MM-DD) by the newest changelog entry; the package test
  // checks the date against the changelog itself.
  EXPECT_EQ(page.rfind(".TH ORVA 1 \"" ORVA_RELEASE_DATE "\" \"orva ", 0), 0u) << page.substr(0, 60);
  EXPECT_EQ(std::string(ORVA_RELEASE_DATE).size(), 10u);
  for (const OptionSpec& o : program.options) {
    // The name in the table has no leading dashes, so they are added here. In roff a hyphen is
    // written as \- to come out as a plain minus sign: "data-dir" is searched for as
    // \fB\-\-data\-dir\fR.
    std::string escaped = "\\fB\\-\\-";
    for (const char* c = o.name; *c; ++c) escaped += *c == '-' ? std::string("\\-") : std::string(1, *c);
    // The closing \fR is part of the search so that a longer name cannot stand in for a shorter
    // one: without it, --screen would be found inside --screenshot-dir.
    EXPECT_NE(page.find(escaped + "\\fR"), std::string::npos) << o.name;
  }
  // A text line starting with a period or an apostrophe would be read as a
  // request: every such line is protected.
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    // Ordinary text and empty lines need no check. Only a period or an apostrophe in the first
    // column makes roff read the line as a request.
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    // These are the requests the page may use, compared as prefixes. None begins with an
    // apostrophe, so a line that does always fails. A generator that starts to use another request
    // needs it added here.
    EXPECT_TRUE(line.rfind(".TH", 0) == 0 || line.rfind(".SH", 0) == 0 || line.rfind(".TP", 0) == 0 ||
                line.rfind(".B", 0) == 0 || line.rfind(".PP", 0) == 0 || line.rfind(".br", 0) == 0)
        << line;
  }
}

// A folder tree for the path forms of GAME, removed afterwards.
class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, which is why the template is a modifiable string.
    // root_ is set only once the folder exists.
    std::string templ = (fs::temp_directory_path() / "orva-options-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }
  // `relative` must not begin with a slash: joining an absolute path with operator/ would discard
  // root_ and lead outside the temporary folder.
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  // Parent folders are created as needed, so a single call can lay out a whole bundle. The stream
  // is a temporary that closes at the end of the statement, so the file is complete when write
  // returns.
  void write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  fs::path root_;
};

using GamePath = TempTree;

// game_folder_from_argument reduces a path to the image to the folder or bundle that holds it.
// Other.app/Contents/Resources/main.zb goes up three levels to Other.app, while Game/main.zb goes
// up one to Game.
TEST_F(GamePath, FolderBundleOrTheirImageNameTheGame) {
  write("Game/main.zb", "x");
  write("Other.app/Contents/Resources/main.zb", "x");
  write("Loose/Resources/main.zb", "x");
  write("Game/notes.txt", "x");
  // `folder` is what the argument must turn into, and `refused` says whether an error text must
  // come with it. A refused argument is expected back unchanged in `folder`, as with
  // Game/notes.txt.
  const struct {
    std::string given, folder;
    bool refused;
  } cases[] = {
      {path("Game"), path("Game"), false},
      {path("Game/main.zb"), path("Game"), false},
      {path("Other.app"), path("Other.app"), false},
      {path("Other.app/Contents/Resources/main.zb"), path("Other.app"), false},
      {path("Loose/Resources/main.zb"), path("Loose/Resources"), false},  // not inside a bundle
      {path("Missing/main.zb"), path("Missing/main.zb"), false},          // left for the folder lookup to report
      {path("Game/notes.txt"), path("Game/notes.txt"), true},
  };
  for (const auto& c : cases) {
    const GameArgument g = game_folder_from_argument(c.given);
    EXPECT_EQ(g.folder, c.folder) << c.given;
    EXPECT_EQ(!g.error.empty(), c.refused) << c.given << ": " << g.error;
  }
}

// The orva program itself, run with a whole command line: its exit status
// and the first lines of what it writes.
struct ProgramRun {
  // Stays -1 if the program could not be started. Otherwise it is the exit status, or 128 plus the
  // signal's number if a signal ended the program.
  int status = -1;
  std::string out, err;
};

// Text without a newline is returned whole, because find then gives npos and substr takes
// everything. Empty text gives an empty line.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A file that cannot be opened reads as an empty string, with no failure recorded.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Standard output goes to `stdout_path` when given (/dev/full, say).
ProgramRun run_orva(const std::vector<std::string>& args, const fs::path& scratch, const char* stdout_path = nullptr) {
  // Successive runs with the same scratch folder use the same two files. O_TRUNC below empties
  // them, so the output of one case cannot show up in the next.
  const std::string out_path = stdout_path ? stdout_path : (scratch / "stdout.txt").string(),
                    err_path = (scratch / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv = {std::string(ORVA_BINARY_DIR) + "/orva"};
  argv.insert(argv.end(), args.begin(), args.end());
  // posix_spawn wants an array of char pointers that ends in a null pointer. The pointers refer to
  // the strings in argv, so they are collected only after the last insert, which could have moved
  // those strings.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = -1;
  ProgramRun run;
  // posix_spawn returns an error number instead of setting errno, so anything but 0 means no child
  // was started. It uses the path as given, without a search through PATH.
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << raw[0];
    return run;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // With WNOHANG, waitpid returns 0 while the child is still running. Polling this way lets the
  // loop enforce the 30 second deadline, which a blocking wait could not.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // A child that hangs is killed and then waited for, so that no zombie is left. Its status
    // becomes 128 + 9 = 137, in addition to the failure recorded here.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "orva did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Output sent to a path of the caller's is not read back. For /dev/full this matters, since
  // reading that device yields zero bytes without end.
  run.out = stdout_path ? "" : read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

class OrvaCommandLine : public TempTree {
 protected:
  // The base SetUp must run first, because write and root_ depend on the temporary folder it
  // creates.
  void SetUp() override {
    TempTree::SetUp();
    // The smallest game: an image and no fonts file. orva finds the folder,
    // loads the image, and stops with the missing fonts file's message.
    const auto image = asm_tool::assemble(".entry EV_INIT, start\nstart: halt\n", "game.zbs");
    ASSERT_TRUE(image.ok) << image.diagnostics_text();
    const std::string bytes(image.image.begin(), image.image.end());
    write("Game/main.zb", bytes);
    write("Bundle.app/Contents/Resources/main.zb", bytes);
    // The same bytes as the valid image under another name, so it is the file's name and not its
    // content that gets this argument refused.
    write("Game/other.zb", bytes);
    // Serves as the data folder, and also as a folder given where a file is expected, for
    // --debug-log and --script.
    fs::create_directories(root_ / "data");
  }
  // "@" in an argument stands for the temporary folder.
  std::vector<std::string> expand(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (std::string a : args) {
      // Each round searches again from the start until no "@" is left, so an argument may hold
      // several. With the root /tmp/x, "--data-dir=@/data" becomes "--data-dir=/tmp/x/data".
      for (size_t at; (at = a.find('@')) != std::string::npos;) a.replace(at, 1, root_.string());
      out.push_back(a);
    }
    return out;
  }
};

// Runs the real program once per row. Status 2 stands for a command line or a named file that orva
// rejects, 1 for a game that cannot be started, and 0 for help or version. Short options can be
// grouped and are taken in order, so "-hV" prints help and "-Vh" the version. Long ones can be
// shortened as long as they stay unique: "--vers" works, "--he" does not.
TEST_F(OrvaCommandLine, StatusAndFirstLine) {
  const std::string try_help = "Try 'orva --help'.";
  // Found the game and loaded its image; the missing fonts file ends it.
  const std::string started = "orva: @/Game/fonts: No such file or directory";
  const std::string bundle_started = "orva: @/Bundle.app/Contents/Resources/fonts: No such file or directory";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string first_stderr_line;
    // Left empty when there is no usage hint. In that case nothing after the first line of
    // standard error is checked.
    std::string second_stderr_line;
    std::string first_stdout_line;
  } cases[] = {
      // Usage errors: one line naming the problem, one pointing at --help.
      {{"--headless", "--scale=2"}, 2, "orva: no GAME given", try_help, ""},  // without, the launcher opens
      {{"--frobnicate", "@/Game"}, 2, "orva: unknown option --frobnicate", try_help, ""},
      {{"--frobnicate=3", "@/Game"}, 2, "orva: unknown option --frobnicate", try_help, ""},
      {{"-v", "@/Game"}, 2, "orva: unknown option -v", try_help, ""},
      {{"--fullscreen=yes", "@/Game"}, 2, "orva: --fullscreen takes no value", try_help, ""},
      {{"@/Game", "--scale"}, 2, "orva: --scale needs a value (N)", try_help, ""},
      {{"--scale=9", "@/Game"}, 2, "orva: --scale takes a whole number from 1 to 8", try_help, ""},
      {{"--volume", "loud", "@/Game"}, 2, "orva: --volume takes a whole number from 0 to 100", try_help, ""},
      {{"@/Game", "@/Bundle.app"}, 2, "orva: only one GAME may be given (unexpected @/Bundle.app)", try_help, ""},
      {{""}, 2, "orva: the GAME given is empty", try_help, ""},
      {{"--headless", "--", ""}, 2, "orva: the GAME given is empty", try_help, ""},
      {{"--s=2", "@/Game"},
       2,
       "orva: option --s is ambiguous (--screen, --scale, --screenshot-dir, --soundfont, --script, --screenshot-at)",
       try_help,
       ""},
      {{"-hx"}, 0, "", "", "usage: orva [options] GAME"},
      {{"-xh"}, 2, "orva: unknown option -x", try_help, ""},
      {{"--vol=101", "@/Game"}, 2, "orva: --volume takes a whole number from 0 to 100", try_help, ""},
      {{"--mu=1", "@/Game"}, 2, "orva: --mute takes no value", try_help, ""},
      // Help and version go to standard output.
      {{"--help"}, 0, "", "", "usage: orva [options] GAME"},
      {{"-h", "--frobnicate"}, 0, "", "", "usage: orva [options] GAME"},
      {{"--version"}, 0, "", "", "orva " ORVA_VERSION},
      {{"-V"}, 0, "", "", "orva " ORVA_VERSION},
      {{"-Vh"}, 0, "", "", "orva " ORVA_VERSION},
      {{"-hV"}, 0, "", "", "usage: orva [options] GAME"},
      {{"--vers"}, 0, "", "", "orva " ORVA_VERSION},
      {{"--hel"}, 0, "", "", "usage: orva [options] GAME"},
      {{"--he"}, 2, "orva: option --he is ambiguous (--help, --headless)", try_help, ""},
      // The forms of GAME.
      {{"--headless", "--data-dir", "@/data", "@/Game"}, 1, started, "", ""},
      {{"--headless", "--data-dir=@/data", "@/Game/main.zb"}, 1, started, "", ""},
      {{"--headless", "--data-dir=@/data", "@/Bundle.app"}, 1, bundle_started, "", ""},
      {{"--headless", "--data-dir=@/data", "@/Bundle.app/Contents/Resources/main.zb"}, 1, bundle_started, "", ""},
      {{"--headless", "--data-dir=@/data", "--mut", "--headl", "@/Game"}, 1, started, "", ""},
      {{"--headless", "--data-dir=@/data", "--screen=640x480", "--", "@/Game"}, 1, started, "", ""},
      {{"--headless", "--data-dir=@/data", "@/Game/other.zb"},
       1,
       "orva: @/Game/other.zb is not a game: give the game's folder, its .app bundle or the main.zb inside either",
       "",
       ""},
      {{"--headless", "--", "--scale=2"}, 1, "orva: --scale=2: No such file or directory", "", ""},
      {{"--headless", "@/Game/main.zb/"}, 1, "orva: @/Game/main.zb/: not a folder", "", ""},
      // A file orva is to write that it cannot: status 2, the file and the
      // reason, before the game starts.
      {{"--headless", "--trace", "@/none/t", "@/Game"},
       2,
       "orva: cannot write the trace @/none/t: No such file or directory",
       "",
       ""},
      {{"--headless", "--debug-log=@/data", "@/Game"},
       2,
       "orva: cannot write the debug log @/data: Is a directory",
       "",
       ""},
      {{"--headless", "--record", "@/none/r", "@/Game"},
       2,
       "orva: cannot write the recording @/none/r: No such file or directory",
       "",
       ""},
      {{"--headless", "--audio-out", "@/none/a.wav", "@/Game"},
       2,
       "orva: cannot write the sound recording @/none/a.wav: No such file or directory",
       "",
       ""},
      // A script that cannot be read ends before the game starts.
      {{"--headless", "--script", "@/missing.script", "@/Game"},
       2,
       "orva: cannot read the script @/missing.script",
       "",
       ""},
      {{"--headless", "--script", "@/data", "@/Game"},
       2,
       "orva: cannot read the script @/data: it is a folder",
       "",
       ""},
      // A SoundFont named on the command line must be one (one line, no usage hint).
      {{"--headless", "--soundfont", "@/none.sf2", "@/Game"},
       2,
       "orva: cannot open the SoundFont @/none.sf2: No such file or directory",
       "",
       ""},
      {{"--headless", "--soundfont=@/Game/main.zb", "@/Game"},
       2,
       "orva: @/Game/main.zb is not a SoundFont (no RIFF sfbk header)",
       "",
       ""},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> args = expand(c.args);
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProgramRun run = run_orva(args, root_);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Expected messages may contain "@" too, so the line goes through expand as a list of one and
    // is taken out again.
    EXPECT_EQ(first_line(run.err), expand({c.first_stderr_line})[0]);
    if (!c.second_stderr_line.empty()) {
      // If standard error has no newline at all, npos + 1 wraps round to 0 and the whole text is
      // compared, so the check fails normally instead of throwing.
      const size_t newline = run.err.find('\n');
      EXPECT_EQ(first_line(run.err.substr(newline + 1)), c.second_stderr_line);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << "nothing more than the two lines";
    }
    // Rows that expect an error have an empty string here, which verifies that usage errors are
    // not written to standard output.
    EXPECT_EQ(first_line(run.out), c.first_stdout_line);
  }
}

// Help or version that cannot be written is a failure, with its reason.
TEST_F(OrvaCommandLine, AnAnswerThatCannotBeWrittenFails) {
  // Writes to /dev/full fail with ENOSPC, as on a full disk. The device does not exist on every
  // system, hence the skip.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* option : {"--help", "--version"}) {
    const ProgramRun run = run_orva({option}, root_, "/dev/full");
    EXPECT_EQ(run.status, 1) << option;
    // option + 2 steps over the two dashes, so "--help" gives "orva: cannot write the help: "
    // followed by the system's text for ENOSPC.
    EXPECT_EQ(first_line(run.err),
              std::string("orva: cannot write the ") + (option + 2) + ": " + std::strerror(ENOSPC));
  }
}

}  // namespace
}  // namespace orva
