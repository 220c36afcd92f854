// `orva --library ...` and `orva NAME`, run as the program with a library of
// the test's own (XDG_DATA_HOME points into a temporary folder).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "asm/assembler.h"

// Each test starts the orva binary as a child process and compares its exit status and its text.
// The fixture's temporary folder is the child's current folder and also holds its data and home
// folders, so the library one run saves is what the next run in the same test reads. game() lays
// out game folders from one assembled image, orva() runs the program and collects an OrvaRun, and
// list() asks the program what the library holds. The runs in a test therefore build on one
// another and cannot be reordered.
extern char** environ;

namespace orva {
namespace {

namespace fs = std::filesystem;

// `status` is the exit code, 128 plus the signal's number if a signal ended the run, or -1 if the
// program could not be started.
struct OrvaRun {
  int status = -1;
  std::string out, err;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "orva-library-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
    // A game that starts and stops at its missing fonts file: enough to see
    // which game was run.
    const auto image = asm_tool::assemble(".entry EV_INIT, start\nstart: halt\n", "game.zbs");
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on with an
    // empty image.
    ASSERT_TRUE(image.ok) << image.diagnostics_text();
    image_.assign(image.image.begin(), image.image.end());
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  void write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  // Without a name no Info.plist is written, and the library then shows the folder's name. The
  // name goes into the XML as it is, so it must not hold characters such as & or <.
  void game(const std::string& relative, const std::string& name = "") const {
    // The name makes each image, and so each game, different.
    write(relative + "/main.zb", image_ + relative);
    if (!name.empty()) {
      write(relative + "/Info.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ZRKGameName</key><string>" + name +
                "</string></dict></plist>");
    }
  }

  // Runs the program to its end with the given arguments. Output goes to files instead of pipes,
  // so the parent can simply wait and read afterwards, with no pipe that could fill up and block
  // the child.
  OrvaRun orva(std::vector<std::string> args) const {
    const std::string out_path = path("stdout.txt"), err_path = path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Makes relative arguments such as "Single" resolve inside the test's folder. The change comes
    // before the program is started, so ORVA_BINARY_DIR has to be an absolute path.
    posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
    args.insert(args.begin(), std::string(ORVA_BINARY_DIR) + "/orva");
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so the program's name is inserted before this
    // and the vector is left alone afterwards.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {"XDG_DATA_HOME=" + path("data"), "HOME=" + path("home")};
    for (char** e = environ; *e; ++e) {
      // The inherited values are left out, because with two entries of one name it would be
      // unclear which the child sees, and it might reach the user's real library.
      if (!std::string_view(*e).starts_with("XDG_DATA_HOME=") && !std::string_view(*e).starts_with("HOME=")) {
        env_text.push_back(*e);
      }
    }
    std::vector<char*> env;
    // Taken only once env_text is complete, since growing that vector can move its strings and
    // leave earlier pointers dangling.
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    OrvaRun run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // ADD_FAILURE is used because the fatal assertions cannot stand in a function that returns a
    // value. The caller gets status -1.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Adding 128 keeps a run killed by a signal apart from the exit codes 0, 1 and 2 that the
    // tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
  }

  std::string list() const {
    const OrvaRun run = orva({"--library", "list"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  fs::path root_;
  std::string image_;
};

TEST_F(LibraryCommand, AddScanListAndRemove) {
  game("Single", "The Single Game");
  game("Collection/One");
  game("Collection/Deeper/Two");
  write("Collection/Notes/main.zb", "text");

  // One bad path makes the status 1 but does not undo the good one, as the list after it shows.
  OrvaRun add = orva({"--library", "add", "Single", "Nowhere"});
  EXPECT_EQ(add.status, 1);
  EXPECT_EQ(add.err, "orva: Nowhere is not a game: it is not a folder\n");
  EXPECT_EQ(list(), "The Single Game\t" + path("Single") + "\n");

  EXPECT_EQ(orva({"--library", "scan", "Collection"}).status, 0);
  // The list is not sorted by name: the game added first stays first, and the scan puts Deeper/Two
  // ahead of One.
  const std::string all = "The Single Game\t" + path("Single") + "\nTwo\t" + path("Collection/Deeper/Two") + "\nOne\t" +
                          path("Collection/One") + "\n";
  EXPECT_EQ(list(), all);
  EXPECT_EQ(orva({"--library", "scan", "Collection"}).status, 0);
  EXPECT_EQ(list(), all) << "a second scan adds nothing";

  // Removal takes a name in any case or, on the next line, a path with a slash at its end.
  EXPECT_EQ(orva({"--library", "remove", "the single game"}).status, 0);
  EXPECT_EQ(orva({"--library", "remove", path("Collection/One/")}).status, 0);
  EXPECT_EQ(list(), "Two\t" + path("Collection/Deeper/Two") + "\n");
  const OrvaRun missing = orva({"--library", "remove", "One"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orva: no game in the library is named One\n");

  // Finding nothing is told on stderr but is not an error, so the status stays 0.
  const OrvaRun empty = orva({"--library", "scan", "Collection/Notes"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "orva: no games below Collection/Notes\n");
}

TEST_F(LibraryCommand, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"--library", "frob"}, "orva: --library takes add, scan, list or remove, not 'frob'"},
      {{"--library", "add"}, "orva: --library add needs the paths of games"},
      {{"--library", "scan"}, "orva: --library scan takes one folder"},
      {{"--library", "scan", "a", "b"}, "orva: --library scan takes one folder"},
      {{"--library", "list", "x"}, "orva: --library list takes nothing more"},
      {{"--library", "remove"}, "orva: --library remove takes one game's name or path"},
      {{"--library="}, "orva: --library needs add, scan, list or remove"},
  };
  for (const auto& c : cases) {
    const OrvaRun run = orva(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    // More text may follow the first line. If there is no newline, find gives npos and substr
    // takes the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_line);
  }
  // A command refused for its usage must not leave a library file behind.
  EXPECT_FALSE(fs::exists(path("data/orva/library")));
}

TEST_F(LibraryCommand, AGameIsPlayedByItsLibraryNameWhenNoFolderHasThatName) {
  game("Games/Quest", "Quest");
  game("Games/Twin1", "Twin");
  game("Games/Twin2", "Twin");
  game("Quest");  // a folder of that name in the current folder wins over the library
  ASSERT_EQ(orva({"--library", "scan", "Games"}).status, 0);

  // Which game ran shows in the path of the fonts file it misses.
  const auto started = [this](const std::string& fonts) {
    // The line is expected twice: once plain, and once inside the message, where the line break is
    // written out as a backslash and an n.
    const std::string line = path(fonts) + ": No such file or directory";
    return "orva: " + line + "\norva: message: FONTS file missing\\n" + line + "\n";
  };
  const OrvaRun local = orva({"--headless", "Quest"});
  EXPECT_EQ(local.status, 1);
  EXPECT_EQ(local.err, started("Quest/fonts"));
  // With the local folder gone, the same word falls through to the library, where it matches in
  // any case.
  fs::remove_all(path("Quest"));
  const OrvaRun quest = orva({"--headless", "quest"});
  EXPECT_EQ(quest.status, 1);
  EXPECT_EQ(quest.err, started("Games/Quest/fonts"));

  const OrvaRun twin = orva({"--headless", "Twin"});
  EXPECT_EQ(twin.status, 1);
  EXPECT_EQ(twin.err, "orva: several games in the library are named Twin\n");

  // The library is not told of the move, so the entry is still found by name and the message gives
  // the path it has stored.
  fs::rename(path("Games/Quest"), path("Games/Gone"));
  const OrvaRun gone = orva({"--headless", "Quest"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "orva: the folder of the library's game Quest, " + path("Games/Quest") + ", has gone\n");
}

TEST_F(LibraryCommand, ADamagedLibraryIsToldOnceAndKept) {
  write("data/orva/library", "garbage\n");
  game("Game");
  const OrvaRun first = orva({"--library", "add", "Game"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "orva: the game library " + path("data/orva/library") +
                           " is damaged (it does not start as a library); it is kept as " +
                           path("data/orva/library.damaged") + " and a new library is begun\n");
  EXPECT_EQ(read_file(path("data/orva/library.damaged")), "garbage\n");
  // The first run put a good library in the damaged one's place, so this run has nothing to tell.
  const OrvaRun second = orva({"--library", "list"});
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.out, "Game\t" + path("Game") + "\n");
}

}  // namespace
}  // namespace orva
