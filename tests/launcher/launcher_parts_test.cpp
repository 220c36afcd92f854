// The launcher's parts that need no window: the list's order and search and
// its words for times, a game's own desktop entry, and the pictures taken
// from a game's files (untrusted) into cached thumbnails.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/game_desktop_entry.h"
#include "launcher/game_list.h"
#include "launcher/game_picture.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Checks the launcher's functions against inputs built in memory or in a temporary folder, so no
// real game or picture is needed. The list tests fill a Library through game() and turn the rows
// that come back into names. The picture tests share a fixture with a fresh folder for each test;
// bmp(), png() and icns() make bytes that go straight to decode_picture(), or to disk for
// game_picture_file() and game_thumbnail(). The thumbnail test depends on its order, since each
// step works on the cache left by the step before.
LibraryGame game(const std::string& name, int64_t last_played = 0, bool favourite = false) {
  LibraryGame g;
  g.name = name;
  g.path = "/games/" + name;
  g.last_played = last_played;
  g.favourite = favourite;
  return g;
}

// listed_games() gives indices into library.games, not games, so `rows` must come from this same
// library with its games unmoved since.
std::vector<std::string> names(const Library& library, const std::vector<size_t>& rows) {
  std::vector<std::string> out;
  for (const size_t i : rows) out.push_back(library.games[i].name);
  return out;
}

TEST(GameList, FavouritesFirstThenTheOrderAndSearchIgnoresCase) {
  Library library;
  library.games = {game("zebra", 300), game("Apple", 0), game("mango", 100, true), game("Banana", 200),
                   game("apricot", 0)};
  using V = std::vector<std::string>;
  // A plain byte comparison would put Banana before apricot, as capitals sort first. Mango leads
  // because it is the favourite, not because of its name.
  EXPECT_EQ(names(library, listed_games(library, "", GameOrder::Name)),
            (V{"mango", "Apple", "apricot", "Banana", "zebra"}));
  // After the favourite come the times 300 and 200, then Apple and apricot, which tie at 0 (never
  // played).
  EXPECT_EQ(names(library, listed_games(library, "", GameOrder::LastPlayed)),
            (V{"mango", "zebra", "Banana", "Apple", "apricot"}));
  EXPECT_EQ(names(library, listed_games(library, "AP", GameOrder::Name)), (V{"Apple", "apricot"}));
  // The search matches inside a name as well as at its start: mANgo, bANana. The favourite still
  // leads.
  EXPECT_EQ(names(library, listed_games(library, "an", GameOrder::Name)), (V{"mango", "Banana"}));
  EXPECT_EQ(names(library, listed_games(library, "kiwi", GameOrder::Name)), V{});
}

TEST(GameList, WordsForWhenAndHowLong) {
  // Noon, local time, so that a day before or after is another calendar day.
  std::tm noon{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 20 January 2027. The -1 below lets
  // mktime work out daylight saving itself.
  noon.tm_year = 127;
  noon.tm_mon = 0;
  noon.tm_mday = 20;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const int64_t now = int64_t(std::mktime(&noon));
  const int64_t day = 86400;
  // The times reach back from 20 January: 3 days still gives a count, while 19 days gives the
  // date, 1 January. Where between them the wording changes is not pinned here.
  const struct {
    int64_t last;
    std::string text;
  } when[] = {{0, "never played"},
              {now - 60, "played today"},
              {now - day, "played yesterday"},
              {now - 3 * day, "played 3 days ago"},
              {now - 19 * day, "played on 2027-01-01"}};
  for (const auto& c : when) EXPECT_EQ(last_played_text(c.last, now), c.text) << c.last;

  // Seconds short of a minute are dropped, and zero gives no text at all. 119 minutes is 1 hour
  // 59; at 12 hours 59 the minutes are left out altogether.
  const struct {
    int64_t seconds;
    std::string text;
  } spent[] = {{0, ""},
               {59, "under a minute"},
               {60, "1 minute"},
               {119 * 60, "1 hour 59 minutes"},
               {3600, "1 hour"},
               {2 * 3600 + 60, "2 hours 1 minute"},
               {12 * 3600 + 59 * 60, "12 hours"}};
  for (const auto& c : spent) EXPECT_EQ(play_time_text(c.seconds), c.text) << c.seconds;
}

TEST(GameDesktopEntry, RunsTheGameUnderAWindowClassOfItsOwn) {
  // The name holds quotes, a percent sign and a newline, and the path a space and a dollar sign:
  // characters that could break a line of the entry or its quoted command.
  const GameEntry entry{"Quest: \"the\" 100%\nReturn", "/home/p/My Games/Quest $1", "/usr/bin/orva", ""};
  const std::string text = game_entry_text(entry);
  const std::string id = game_entry_id(entry.game_path);
  EXPECT_EQ(id.substr(0, 10), "orva-game-");
  EXPECT_NE(id, game_entry_id("/home/p/My Games/Other"));
  // The newline in the name becomes a space, since a raw one would end the Name line. The dollar
  // sign ends up behind two backslashes in the file, because the entry's string escapes are undone
  // before the command's quoting. The id appears both in the environment and as StartupWMClass, so
  // that a desktop can match the window to this entry.
  EXPECT_EQ(text,
            "[Desktop Entry]\nType=Application\nName=Quest: \"the\" 100% Return\n"
            "Comment=Play Quest: \"the\" 100% Return with orva\n"
            "Exec=env SDL_VIDEO_X11_WMCLASS=" +
                id + " SDL_VIDEO_WAYLAND_WMCLASS=" + id +
                " \"/usr/bin/orva\" \"/home/p/My Games/Quest \\\\$1\"\n"
                "Icon=orva\nTerminal=false\nCategories=Game;\nStartupWMClass=" +
                id + "\n");

  // Written and removed again; desktop-file-validate takes what is written.
  std::string templ = (fs::temp_directory_path() / "orva-entry-XXXXXX").string();
  // mkdtemp writes the folder's real name over the X's, so it needs the string's own buffer, and
  // `templ` is the folder's path from here on.
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const std::string folder = templ + "/applications/";
  ASSERT_EQ(write_game_entry(folder, entry), "");
  const std::string file = folder + id + ".desktop";
  ASSERT_TRUE(fs::exists(file));
  // The outside check is left out on a machine without the tool, so the test does not depend on it
  // being installed.
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + file + "'").c_str()), 0);
  }
  EXPECT_EQ(remove_game_entry(folder, entry.game_path), "");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(remove_game_entry(folder, entry.game_path), "") << "an entry already gone is not a failure";
  fs::remove_all(templ);
}

// Gives each test a folder of its own. TearDown also runs after a failed ASSERT in a test's body,
// so the folder is removed then too.
class GamePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "orva-picture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }
  // Makes the parent folders first and replaces a file already there, which the thumbnail test
  // uses to change a picture in place.
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  fs::path root_;
};

// A 24-bit BMP of `w` x `h` pixels all of colour (r, g, b).
std::vector<uint8_t> bmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // BMP rows are padded to a multiple of four bytes: for w = 2, 6 bytes of pixels become 8. The 54
  // is the file header's 14 bytes and the info header's 40.
  const uint32_t row = (3 * w + 3) & ~3u, size = 54 + row * h;
  std::vector<uint8_t> out(size, 0);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  out[26] = 1;
  out[28] = 24;
  // A positive height means rows stored from the bottom up, which cannot show here as every pixel
  // is alike. Within a pixel blue comes first.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &out[54 + y * row + x * 3];
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
  return out;
}

// The colour is read from its highest byte down, so 0x00FF00FF is opaque green.
std::vector<uint8_t> png(int w, int h, uint32_t rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(w);
  image.height = uint32_t(h);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) pixels[i + c] = uint8_t(rgba >> (24 - 8 * c));
  }
  png_alloc_size_t size = 0;
  // The first call has no buffer and just reports the size needed; the second writes into a buffer
  // of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  return out;
}

// An .icns holding the entries given (type, data).
std::vector<uint8_t> icns(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> out = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  const auto put_be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  for (const auto& [type, data] : entries) {
    const size_t at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.resize(out.size() + 4);
    // An entry's length is big-endian and counts its own 8-byte header, so 3 bytes of data give
    // 11. The file's total length can be filled in only once everything is appended.
    put_be32(at + 4, uint32_t(data.size() + 8));
    out.insert(out.end(), data.begin(), data.end());
  }
  put_be32(4, uint32_t(out.size()));
  return out;
}

TEST_F(GamePicture, TheBundlesIconElseAPictureNamedLikeOneElseAnyElseNone) {
  write("Bundle.app/Contents/Resources/Game.icns", icns({{"ic07", png(128, 128, 0x00FF00FF)}}));
  write("Bundle.app/Contents/Resources/alpha.bmp", bmp(4, 4, 1, 2, 3));
  write("Folder/aaa.bmp", bmp(4, 4, 1, 2, 3));
  // Two bytes are enough, as the picture is chosen by its name and not decoded here. It wins over
  // aaa.bmp, which sorts first, and its extension is in capitals.
  write("Folder/Title Screen.JPG", {0xFF, 0xD8});
  write("Folder/notes.txt", {1});
  write("Plain/zzz.bmp", bmp(2, 2, 1, 2, 3));
  write("Empty/main.zb", {1});
  EXPECT_EQ(game_picture_file(path("Bundle.app")), path("Bundle.app/Contents/Resources/Game.icns"));
  EXPECT_EQ(game_picture_file(path("Folder")), path("Folder/Title Screen.JPG"));
  EXPECT_EQ(game_picture_file(path("Plain")), path("Plain/zzz.bmp"));
  EXPECT_EQ(game_picture_file(path("Empty")), "");
  EXPECT_EQ(game_picture_file(path("Missing")), "");
}

TEST_F(GamePicture, PicturesAreShrunkToFitAndDamagedOnesRefused) {
  // The longer side decides the scale: 100 x 50 at 48 / 100 gives 48 x 24.
  const auto from_bmp = decode_picture(bmp(100, 50, 10, 20, 30), 48);
  ASSERT_TRUE(from_bmp);
  EXPECT_EQ(from_bmp->width, 48);
  EXPECT_EQ(from_bmp->height, 24);
  EXPECT_EQ(std::vector<uint8_t>(from_bmp->rgba.begin(), from_bmp->rgba.begin() + 4),
            (std::vector<uint8_t>{10, 20, 30, 255}));

  // Of an .icns's entries, the smallest that fills the thumbnail.
  const auto from_icns = decode_picture(
      icns({{"ic10", png(256, 256, 0xFF0000FF)}, {"ic07", png(64, 64, 0x0000FFFF)}, {"ic04", {1, 2, 3}}}), 48);
  ASSERT_TRUE(from_icns);
  EXPECT_EQ(from_icns->width, 48);
  // The 256-pixel entry is red and would give 0 here. The three-byte ic04 entry is no picture and
  // must not spoil the others.
  EXPECT_EQ(from_icns->rgba[2], 255) << "the 64-pixel (blue) entry";

  std::vector<uint8_t> lying = icns({{"ic07", png(64, 64, 0x0000FFFF)}});
  lying[7] = 0xFF;  // a length beyond the file
  std::vector<uint8_t> cut_bmp = bmp(100, 50, 1, 2, 3);
  // The headers stay whole, but of 15000 bytes of pixels just 146 remain.
  cut_bmp.resize(200);
  std::vector<uint8_t> cut_png = png(64, 64, 0);
  cut_png.resize(cut_png.size() / 2);
  for (const auto& bytes : {lying, cut_bmp, icns({{"ic07", cut_png}}), std::vector<uint8_t>{0xFF, 0xD8, 0, 0},
                            std::vector<uint8_t>{'i', 'c'}, std::vector<uint8_t>{}}) {
    EXPECT_FALSE(decode_picture(bytes, 48)) << bytes.size();
  }
}

TEST_F(GamePicture, AThumbnailIsCachedUntilItsPictureChanges) {
  write("Game/icon.bmp", bmp(8, 8, 200, 0, 0));
  const std::string cache = path("cache") + "/";
  const auto first = game_thumbnail(cache, path("Game"), 48);
  ASSERT_TRUE(first);
  ASSERT_EQ(std::distance(fs::directory_iterator(path("cache/thumbnails")), fs::directory_iterator()), 1);
  const fs::path cached = fs::directory_iterator(path("cache/thumbnails"))->path();

  // The cache answers while the picture is as it was...
  fs::rename(path("Game/icon.bmp"), path("icon.bmp"));
  write("Game/icon.bmp", bmp(8, 8, 200, 0, 0));
  fs::last_write_time(path("Game/icon.bmp"), fs::last_write_time(path("icon.bmp")));
  // Opening with ios::in as well keeps the file's contents, which ofstream would otherwise empty.
  // The picture is the same as before, so a difference in the pixels must come from this one
  // changed byte.
  std::ofstream(cached, std::ios::binary | std::ios::in).seekp(25).put(char(99));
  const auto again = game_thumbnail(cache, path("Game"), 48);
  ASSERT_TRUE(again);
  EXPECT_NE(again->rgba, first->rgba) << "read from the cache";

  // ...and a changed picture is read afresh.
  write("Game/icon.bmp", bmp(8, 8, 0, 0, 200));
  // The new picture has the same dimensions and file size, so its time is set clearly later to
  // mark the change.
  fs::last_write_time(path("Game/icon.bmp"), fs::last_write_time(path("icon.bmp")) + std::chrono::seconds(5));
  const auto changed = game_thumbnail(cache, path("Game"), 48);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->rgba[2], 200);

  // A damaged cache file is made again, not trusted.
  for (const auto& entry : fs::directory_iterator(path("cache/thumbnails"))) {
    // A header that promises 4000 x 4000 pixels with none behind it. The picture itself is intact,
    // so the thumbnail can be made from it again.
    std::ofstream(entry.path(), std::ios::binary) << "orva-thumbnail 4000 4000\n";
  }
  const auto remade = game_thumbnail(cache, path("Game"), 48);
  ASSERT_TRUE(remade);
  EXPECT_EQ(remade->rgba[2], 200);
}

}  // namespace
}  // namespace orva
