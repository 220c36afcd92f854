/*
 * Shows the player's game library in one SDL window drawn with Dear ImGui and plays the chosen
 * game in a child process. run_launcher() sets up SDL and ImGui, then calls Launcher::frame()
 * until it returns false. While a game runs, frame() only waits for it; otherwise it takes input
 * and draws. Changes to the library go through edit(), which loads the file, changes and saves it,
 * then rebuilds the lists drawn from it. Those lists hold indexes into library_, so they must be
 * rebuilt whenever it is replaced. Problems to show are put in message_, which draw_message()
 * opens once the folder browser is closed.
 */
#include "launcher/launcher.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/folder_browser.h"
#include "launcher/game_desktop_entry.h"
#include "launcher/game_list.h"
#include "launcher/game_picture.h"
#include "launcher/game_process.h"
#include "library/game_library.h"
#include "library/game_probe.h"
#include "library/library_edits.h"
#include "library/library_places.h"
#include "platform/window/screenshot_file.h"

namespace orva {

namespace {

// Sizes at scale 1. They are multiplied by the scale where they are used, so at scale 2 the window
// opens at 1440 by 1080.
constexpr int BASE_WIDTH = 720, BASE_HEIGHT = 540;
constexpr float BASE_FONT_SIZE = 16.0f;
constexpr int BASE_THUMBNAIL = 48;
// Thumbnails made per frame: a large library opens at once and fills in.
constexpr int THUMBNAILS_PER_FRAME = 2;
constexpr const char* TITLE = "orva";
constexpr const char* FONT_FILES[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/dejavu/DejaVuSans.ttf"};

int64_t now_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

const char* env_lookup(const char* name) { return std::getenv(name); }

// A texture belongs to its renderer and must be destroyed while the renderer still lives, which
// sets the order of the shutdown in run_launcher().
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

class Launcher {
 public:
  Launcher(const LauncherOptions& options, SDL_Window* window, SDL_Renderer* renderer)
      : options_(options), window_(window), renderer_(renderer) {
    library_path_ = library_file_path();
    cache_folder_ = library_cache_folder();
    program_ = own_program_path();
    reload();
  }

  // One pass of the loop; false once the launcher is to end.
  bool frame();

 private:
  void reload();
  // Loads the library afresh (another orva may have changed it), applies
  // `change` to it and saves it.
  void edit(const std::function<void(Library&)>& change);
  // The result points into `library` and holds only until its games are changed, so it must not be
  // kept across an edit(). Null when no game has the path.
  LibraryGame* game_at(Library& library, const std::string& path);
  void relist();
  void play(const std::string& path);
  void game_ended(int status);
  void take_typing();
  void draw();
  void draw_toolbar();
  void draw_games();
  void draw_row(size_t row);
  void draw_actions();
  void draw_picture(const LibraryGame& game, ImVec2 at, float side, bool present);
  void draw_runtime_icon(ImDrawList* draw, ImVec2 at, float side, bool present);
  void draw_message();
  void toggle_menu_entry(const LibraryGame& game);
  void remove_game(const std::string& path);
  void screenshot();
  float ui(float points) const { return points * float(options_.scale); }

  // A reference, so the options must outlive the launcher.
  const LauncherOptions& options_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::string library_path_, cache_folder_, program_;
  Library library_;
  // One entry for each game of library_, at the same index.
  std::vector<bool> present_;
  // Indexes into library_.games, in the order the rows are shown.
  std::vector<size_t> listed_;
  std::string search_;
  GameOrder order_ = GameOrder::Name;
  // A path and not an index, so the selection survives a library loaded afresh with its games in
  // other places.
  std::string selected_path_;
  // Set by relist() and cleared by draw_row() once the selected row really has the keyboard focus.
  bool focus_selected_ = true;
  std::map<std::string, Texture> pictures_;  // by game path; null: the game has none
  int thumbnails_this_frame_ = 0;
  FolderBrowser browser_;
  // Which button opened the browser, and so what draw() does with the folder chosen in it.
  enum class Browsing { Add, Scan, Locate } browsing_ = Browsing::Add;
  std::string locate_path_;
  std::string message_;
  // True from the opening of the popup until the player closes it, so it is not opened anew each
  // frame.
  bool message_open_ = false;
  GameProcess game_;
  std::string playing_path_;
  int64_t playing_since_ = 0;
  bool quit_ = false;
};

void Launcher::reload() {
  LibraryLoad load = load_library(library_path_);
  if (!load.notice.empty()) {
    std::fprintf(stderr, "orva: %s\n", load.notice.c_str());
    message_ = load.notice;
  }
  // library_, present_ and listed_ change together, in this order: present_ is filled from the new
  // games, and relist() needs them to build its indexes.
  library_ = std::move(load.library);
  present_.clear();
  for (const LibraryGame& game : library_.games) present_.push_back(game_present(game));
  relist();
}

void Launcher::edit(const std::function<void(Library&)>& change) {
  LibraryLoad load = load_library(library_path_);
  if (!load.notice.empty()) std::fprintf(stderr, "orva: %s\n", load.notice.c_str());
  change(load.library);
  // A library that may not be written still takes the change in memory, so the window shows it.
  // The next load reads the file again, without that change.
  if (!load.writable) {
    message_ = load.notice;
  } else if (const std::string problem = save_library(library_path_, load.library); !problem.empty()) {
    message_ = "The game library " + library_path_ + " cannot be written: " + problem;
    std::fprintf(stderr, "orva: %s\n", message_.c_str());
  }
  library_ = std::move(load.library);
  present_.clear();
  for (const LibraryGame& game : library_.games) present_.push_back(game_present(game));
  relist();
}

LibraryGame* Launcher::game_at(Library& library, const std::string& path) {
  for (LibraryGame& game : library.games) {
    if (game.path == path) return &game;
  }
  return nullptr;
}

// Rebuilds the visible rows from the search and the order. The selection stays if its game is
// still listed and otherwise moves to the first row, or to none when the list is empty.
void Launcher::relist() {
  listed_ = listed_games(library_, search_, order_);
  const bool still_listed =
      std::any_of(listed_.begin(), listed_.end(), [&](size_t i) { return library_.games[i].path == selected_path_; });
  if (!still_listed) selected_path_ = listed_.empty() ? "" : library_.games[listed_[0]].path;
  // The row may have moved or be a new one, so the focus has to be given to it again.
  focus_selected_ = !selected_path_.empty();
}

void Launcher::play(const std::string& path) {
  std::string error;
  // When the start fails, the window stays and the message is shown in it. Once it succeeds,
  // game_.running() is true and frame() turns to waiting.
  if (!game_.start(program_, options_.game_options, path, error)) {
    message_ = error;
    return;
  }
  playing_path_ = path;
  playing_since_ = now_seconds();
  SDL_HideWindow(window_);
}

void Launcher::game_ended(int status) {
  const int64_t seconds = now_seconds() - playing_since_;
  const std::string path = playing_path_;
  edit([&](Library& library) {
    // The play is recorded in the library just loaded, not in the one shown when the game began.
    // If the game is no longer in it, nothing is recorded.
    if (LibraryGame* game = game_at(library, path)) record_play(*game, playing_since_, seconds);
  });
  playing_path_.clear();
  // A game ended by a signal arrives here as 128 plus its number, so signal 11 is shown as status
  // 139.
  if (status != 0)
    message_ = "The game ended with status " + std::to_string(status) + " (see its messages on standard error).";
  // The keys held when the game started were let go while it ran, unseen.
  ImGui::GetIO().ClearInputKeys();
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

// Typing while no text field is active searches: letters add to the search,
// Backspace takes one off, Escape clears it.
void Launcher::take_typing() {
  ImGuiIO& io = ImGui::GetIO();
  // An open browser or message, an active text field, or a shortcut with Ctrl or Alt has first
  // claim on the keys.
  if (browser_.is_open() || message_open_ || io.WantTextInput || io.KeyCtrl || io.KeyAlt) return;
  std::string typed;
  // ImGui empties this queue at the end of its frame, so the later passes of frame() do not add
  // the same letters again.
  for (const ImWchar c : io.InputQueueCharacters) {
    if (c <= ' ' || c == 0x7F) continue;  // space and controls work the list
    if (c < 0x80) {
      typed += char(c);
    } else if (c < 0x800) {
      // Two bytes of UTF-8: 0xE9 becomes 0xC3 0xA9, the upper bits in the first byte and the lower
      // six in the second.
      typed += char(0xC0 | (c >> 6));
      typed += char(0x80 | (c & 0x3F));
    } else {
      // Three bytes of UTF-8, for 0x800 and above: 0x20AC becomes 0xE2 0x82 0xAC.
      typed += char(0xE0 | (c >> 12));
      typed += char(0x80 | ((c >> 6) & 0x3F));
      typed += char(0x80 | (c & 0x3F));
    }
  }
  bool changed = !typed.empty();
  search_ += typed;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace)) && !search_.empty()) {
    do search_.pop_back();
    while (!search_.empty() && (uint8_t(search_.back()) & 0xC0) == 0x80);
    if (!search_.empty() && uint8_t(search_.back()) >= 0xC0) search_.pop_back();
    changed = true;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && !search_.empty()) {
    search_.clear();
    changed = true;
  }
  // Only on a change, since relist() also sends the focus back to the selected row, which would
  // disturb moving through the window by keyboard.
  if (changed) relist();
}

void Launcher::draw_toolbar() {
  if (ImGui::Button("Add game...")) {
    browsing_ = Browsing::Add;
    browser_.open(FolderBrowser::Purpose::Game, "Add game", "");
  }
  ImGui::SameLine();
  if (ImGui::Button("Scan folder...")) {
    browsing_ = Browsing::Scan;
    browser_.open(FolderBrowser::Purpose::Folder, "Scan folder", "");
  }
  ImGui::SameLine();
  if (ImGui::Button(order_ == GameOrder::Name ? "Sorted by name" : "Sorted by last played")) {
    order_ = order_ == GameOrder::Name ? GameOrder::LastPlayed : GameOrder::Name;
    relist();
  }
  ImGui::SameLine();
  if (search_.empty()) {
    ImGui::TextDisabled("Type to search");
  } else {
    ImGui::Text("Search: %s", search_.c_str());
  }
}

void Launcher::draw_runtime_icon(ImDrawList* draw, ImVec2 at, float side, bool present) {
  // orva's own icon, drawn: a night sky, a firefly and a meadow.
  const float s = side / 64.0f;
  const auto p = [&](float x, float y) { return ImVec2(at.x + x * s, at.y + y * s); };
  // Colours are packed as alpha, blue, green, red from the top byte down, so 0x5ED3F4 is red F4,
  // green D3, blue 5E. A missing game's icon has alpha 0x60 in place of 0xFF.
  const ImU32 alpha = present ? 0xFF000000u : 0x60000000u;
  draw->AddRectFilled(p(2, 2), p(62, 62), (0x4A2A1Bu & 0xFFFFFF) | alpha, 12 * s);
  draw->AddCircleFilled(p(32, 34), 14 * s, (0x5ED3F4u & 0xFFFFFF) | (present ? 0x59000000u : 0x20000000u));
  draw->AddCircleFilled(p(32, 34), 8 * s, 0x5ED3F4u | alpha);
  draw->AddBezierQuadratic(p(12, 54), p(22, 46), p(32, 54), 0x59BF6Bu | alpha, 4 * s);
  draw->AddBezierQuadratic(p(32, 54), p(42, 62), p(52, 54), 0x59BF6Bu | alpha, 4 * s);
}

void Launcher::draw_picture(const LibraryGame& game, ImVec2 at, float side, bool present) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  auto found = pictures_.find(game.path);
  // A picture is made the first time its row is drawn with the game present. Past the frame's
  // allowance the row shows the drawn icon and tries again in a later pass.
  if (found == pictures_.end() && present && thumbnails_this_frame_ < THUMBNAILS_PER_FRAME) {
    ++thumbnails_this_frame_;
    Texture texture;
    if (const auto thumbnail = game_thumbnail(cache_folder_, game.path, int(side))) {
      texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, thumbnail->width,
                                      thumbnail->height));
      if (texture) {
        // The last argument is the length of one row in bytes, four for each pixel.
        SDL_UpdateTexture(texture.get(), nullptr, thumbnail->rgba.data(), thumbnail->width * 4);
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
      }
    }
    // A game without a thumbnail is stored too, as null, so it is not looked for again in every
    // frame.
    found = pictures_.emplace(game.path, std::move(texture)).first;
  }
  if (found == pictures_.end() || !found->second) {
    draw_runtime_icon(draw, at, side, present);
    return;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(found->second.get(), nullptr, nullptr, &w, &h);
  // The longer side is made to fill the square and the shorter one is centred: a 96 by 48 picture
  // in a side of 48 is drawn 48 by 24, 12 below the top.
  const float fit = side / float(std::max(w, h));
  const ImVec2 size(w * fit, h * fit);
  const ImVec2 corner(at.x + (side - size.x) / 2, at.y + (side - size.y) / 2);
  draw->AddImage(found->second.get(), corner, ImVec2(corner.x + size.x, corner.y + size.y), ImVec2(0, 0), ImVec2(1, 1),
                 present ? 0xFFFFFFFFu : 0x60FFFFFFu);
}

void Launcher::draw_row(size_t row) {
  const size_t index = listed_[row];
  const LibraryGame& game = library_.games[index];
  const bool present = present_[index];
  const float side = ui(BASE_THUMBNAIL);
  // Four points are left above and below the picture: at scale 2 that is 96 + 16 = 112.
  // draw_games() gives the clipper the same height plus the item spacing, and the two must change
  // together.
  const float height = side + ui(8);
  // Each row uses the label "##game", so the path is what gives ImGui a separate id for each.
  ImGui::PushID(game.path.c_str());
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const bool pressed = ImGui::Selectable("##game", selected_path_ == game.path, ImGuiSelectableFlags_AllowDoubleClick,
                                         ImVec2(0, height));
  if (focus_selected_ && selected_path_ == game.path) {
    // A window's first frame gives the focus to its first item: it is taken
    // back until the row has it.
    if (ImGui::IsItemFocused()) {
      // Cleared only when ImGui reports the focus, not when it is asked for. Until then frame()
      // runs further passes and the request is repeated.
      focus_selected_ = false;
    } else {
      ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
      // Without this the row would have the focus but no visible mark of it.
      ImGui::GetCurrentContext()->NavDisableHighlight = false;
      ImGui::SetScrollHereY();
    }
  }
  // Moving the focus with the arrow keys or a controller selects as it goes, so the buttons below
  // act on the focused row.
  if (ImGui::IsItemFocused()) selected_path_ = game.path;
  const ImGuiIO& io = ImGui::GetIO();
  if (pressed) {
    selected_path_ = game.path;
    // A press with no mouse button clicked or released in this frame came from the keyboard or a
    // controller and plays at once. With the mouse, a single click only selects and a double click
    // plays.
    const bool by_mouse = io.MouseClicked[0] || io.MouseReleased[0];
    if (present && (!by_mouse || ImGui::IsMouseDoubleClicked(0))) play(game.path);
  }

  draw_picture(game, ImVec2(top.x + ui(4), top.y + ui(4)), side, present);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 text = ImGui::GetColorU32(present ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  const ImU32 quiet = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  // The picture starts 4 points in, which leaves a gap of 12 between it and the text.
  const float x = top.x + side + ui(16);
  const std::string name = (game.favourite ? "* " : "") + game.name;
  draw->AddText(ImVec2(x, top.y + ui(6)), text, name.c_str());
  std::string detail;
  if (!present) {
    detail = "missing: " + game.path;
  } else {
    detail = last_played_text(game.last_played, now_seconds());
    if (const std::string time = play_time_text(game.play_seconds); !time.empty()) detail += ", for " + time;
  }
  draw->AddText(ImVec2(x, top.y + ui(6) + ImGui::GetTextLineHeightWithSpacing()), quiet, detail.c_str());
  ImGui::PopID();
}

void Launcher::draw_games() {
  // Room for the row of buttons under the list. A negative height given to BeginChild means all
  // the space left except that much.
  const float actions = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
  // NavFlattened lets the arrow keys and a controller move between the list and the buttons around
  // it as if they were one window.
  ImGui::BeginChild("games", ImVec2(0, -actions), true, ImGuiWindowFlags_NavFlattened);
  if (library_.games.empty()) {
    ImGui::TextWrapped(
        "No games yet. Add a game's folder with \"Add game...\", or every game below a folder "
        "with \"Scan folder...\".");
  } else if (listed_.empty()) {
    ImGui::TextDisabled("No game's name holds \"%s\".", search_.c_str());
  }
  // Rows off screen cost nothing, so a large library opens as fast as a small one.
  ImGuiListClipper clipper;
  // The clipper works out which rows are visible from this fixed height, so a wrong value would
  // misplace the rows and the scrolling.
  clipper.Begin(int(listed_.size()), ui(BASE_THUMBNAIL) + ui(8) + ImGui::GetStyle().ItemSpacing.y);
  if (focus_selected_) {
    // The row to focus must be drawn, wherever it is.
    for (size_t row = 0; row < listed_.size(); ++row) {
      if (library_.games[listed_[row]].path == selected_path_)
        clipper.ForceDisplayRangeByIndices(int(row), int(row) + 1);
    }
  }
  while (clipper.Step()) {
    // draw_row() may start a game but does not edit the library, so the indexes in listed_ hold
    // for the whole loop.
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) draw_row(size_t(row));
  }
  ImGui::EndChild();
}

void Launcher::toggle_menu_entry(const LibraryGame& game) {
  const std::string path = game.path;
  const bool add = !game.in_applications_menu;
  std::string problem;
  // The menu entry itself is written or removed first, and the game's flag is saved only if that
  // worked. A failure leaves the flag as it was and shows the problem.
  if (add) {
    GameEntry entry{game.name, game.path, program_, ""};
    // Without a thumbnail the entry is still written, with its icon left empty.
    if (const auto thumbnail = game_thumbnail(cache_folder_, game.path, 128)) {
      entry.icon = write_icon_file(cache_folder_, game.path, *thumbnail);
    }
    problem = write_game_entry(applications_folder(), entry);
  } else {
    problem = remove_game_entry(applications_folder(), game.path);
  }
  if (!problem.empty()) {
    message_ = problem;
    return;
  }
  edit([&](Library& library) {
    // Set to the value decided above and not flipped, so it matches what was just done even if the
    // file's flag had changed meanwhile.
    if (LibraryGame* g = game_at(library, path)) g->in_applications_menu = add;
  });
}

void Launcher::remove_game(const std::string& path) {
  // `path` may be selected_path_ itself, which relist() can overwrite. It is read only inside the
  // change, which edit() runs before relist().
  edit([&](Library& library) {
    for (size_t i = 0; i < library.games.size(); ++i) {
      if (library.games[i].path != path) continue;
      if (library.games[i].in_applications_menu) remove_game_entry(applications_folder(), path);
      library.games.erase(library.games.begin() + std::ptrdiff_t(i));
      // The erase shifts the later games down, so the loop must not go on with its old index.
      return;
    }
  });
}

void Launcher::draw_actions() {
  LibraryGame* game = game_at(library_, selected_path_);
  if (!game) {
    ImGui::TextDisabled("Ctrl+Q quits");
    return;
  }
  const LibraryGame chosen = *game;  // the buttons below may change the library
  // Tested again in each frame, while the rows use the answers kept in present_ since the last
  // load.
  const bool present = game_present(chosen);
  if (present) {
    if (ImGui::Button("Play")) play(chosen.path);
    ImGui::SameLine();
    if (ImGui::Button(chosen.favourite ? "Unfavourite" : "Favourite")) {
      edit([&](Library& library) {
        if (LibraryGame* g = game_at(library, chosen.path)) g->favourite = !g->favourite;
      });
    }
    ImGui::SameLine();
    if (ImGui::Button(chosen.in_applications_menu ? "Remove from applications menu" : "Add to applications menu")) {
      toggle_menu_entry(chosen);
    }
  } else {
    if (ImGui::Button("Locate...")) {
      browsing_ = Browsing::Locate;
      // The browser answers in a later frame, when another game may be selected, so the game to
      // move is remembered by its path.
      locate_path_ = chosen.path;
      std::filesystem::path start(chosen.path);
      std::error_code ec;
      // Climbs to the nearest folder that still exists, so the browser opens close to where the
      // game was: for /games/old/hero with only /games left, it starts in /games. The error code
      // keeps an unreadable folder from throwing.
      while (start.has_parent_path() && start != start.root_path() && !std::filesystem::is_directory(start, ec)) {
        start = start.parent_path();
      }
      browser_.open(FolderBrowser::Purpose::Game, "Locate " + chosen.name, start.string());
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Remove")) remove_game(chosen.path);
}

void Launcher::draw_message() {
  // A message that arrives while the browser is open waits in message_ until the browser closes.
  if (!message_.empty() && !message_open_ && !browser_.is_open()) {
    ImGui::OpenPopup("Message");
    message_open_ = true;
  }
  const ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(view->Size.x * 0.5f, view->Size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // A height of 0 lets the popup grow to fit its text.
  ImGui::SetNextWindowSize(ImVec2(view->Size.x * 0.7f, 0));
  if (ImGui::BeginPopupModal("Message", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) {
    ImGui::TextWrapped("%s", message_.c_str());
    if (ImGui::Button("OK") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
      ImGui::CloseCurrentPopup();
      message_.clear();
      message_open_ = false;
    }
    ImGui::EndPopup();
  }
}

void Launcher::draw() {
  thumbnails_this_frame_ = 0;
  take_typing();
  const ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(view->Pos);
  // The ImGui window covers the whole SDL window and follows its size when that is changed.
  ImGui::SetNextWindowSize(view->Size);
  ImGui::Begin("games", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  draw_toolbar();
  draw_games();
  draw_actions();

  if (const auto chosen = browser_.draw(float(options_.scale))) {
    const std::string path = *chosen;
    std::vector<std::string> refused;
    if (browsing_ == Browsing::Locate) {
      std::string problem;
      const std::string old_path = locate_path_;
      // The change runs before edit() returns, so `problem` is already set when it is read below.
      edit([&](Library& library) {
        for (size_t i = 0; i < library.games.size(); ++i) {
          if (library.games[i].path == old_path) problem = locate_game(library, i, path);
        }
      });
      if (!problem.empty()) refused.push_back(problem);
    } else {
      edit([&](Library& library) {
        const AddOutcome outcome =
            browsing_ == Browsing::Scan ? scan_folder(library, path) : add_games(library, {path});
        refused = outcome.refused;
        // A scan that finds nothing and refuses nothing would otherwise end without a word. Games
        // found again count as a result.
        if (browsing_ == Browsing::Scan && outcome.added + outcome.found_again == 0 && refused.empty()) {
          refused.push_back("No games were found below " + path + ".");
        }
      });
    }
    // Added after any message edit() has left, one line each, so a failed save is not hidden by a
    // refused folder.
    for (const std::string& line : refused) message_ += (message_.empty() ? "" : "\n") + line;
  }
  draw_message();

  // Enter plays the chosen game (Space and a controller's A do it through
  // the list's own activation).
  const bool idle = !browser_.is_open() && !message_open_;
  if (idle && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) && !ImGui::GetIO().WantTextInput) {
    if (const LibraryGame* game = game_at(library_, selected_path_); game && game_present(*game)) play(game->path);
  }
  // The `false` turns key repeat off. After a removal relist() selects another game, and a held
  // Delete would go on to remove that one as well.
  if (idle && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false) && !selected_path_.empty()) {
    remove_game(selected_path_);
  }
  ImGui::End();
}

void Launcher::screenshot() {
  int w = 0, h = 0;
  // The size in pixels, which can differ from the window's own size on a display with scaling.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Three bytes a pixel with no padding between rows, to match the row length of w * 3 below: 720
  // by 540 takes 1,166,400 bytes.
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
    std::fprintf(stderr, "orva: cannot read the window's pixels: %s\n", SDL_GetError());
    return;
  }
  const std::string folder = options_.screenshot_dir.empty() ? pictures_folder(env_lookup) : options_.screenshot_dir;
  const std::string path = screenshot_path(folder, TITLE);
  if (!write_png_rgb(path, w, h, rgb)) {
    std::fprintf(stderr, "orva: cannot write the screenshot %s\n", path.c_str());
    return;
  }
  std::fprintf(stderr, "orva: screenshot saved to %s\n", path.c_str());
}

bool Launcher::frame() {
  if (game_.running()) {
    // While a game plays the launcher only waits for it.
    SDL_Event event;
    // The events are still drained, so the queue does not fill up and a wish to quit is not
    // missed. It takes effect only after the game has ended.
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit_ = true;
    }
    if (const auto status = game_.poll()) {
      game_ended(*status);
    } else {
      // Limits the checks to about twenty a second, so waiting costs the game almost nothing.
      SDL_Delay(50);
    }
    return true;
  }
  bool take_screenshot = false;
  SDL_Event event;
  // Sleep until something happens (a picture still to make keeps it busy).
  if (SDL_WaitEventTimeout(&event, thumbnails_this_frame_ > 0 ? 1 : 250)) {
    // The wait has already taken one event off the queue, so it is handled before the next is
    // asked for.
    do {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) quit_ = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_CTRL)) {
        if (event.key.keysym.sym == SDLK_q) quit_ = true;
        if (event.key.keysym.sym == SDLK_F12) take_screenshot = true;
      }
      // ImGui sees keys and buttons as held or not once a frame: a press
      // and its release in one frame would be lost, so each one gets frames
      // of its own and the rest of the queue waits for the next pass.
      const bool press = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONDOWN ||
                         event.type == SDL_MOUSEBUTTONUP || event.type == SDL_CONTROLLERBUTTONDOWN ||
                         event.type == SDL_CONTROLLERBUTTONUP;
      if (press) break;
    } while (SDL_PollEvent(&event));
  }
  if (quit_) return false;
  // ImGui needs a second frame to settle after input (nav moves, popups),
  // and a few more to give the chosen row the focus, which is then the
  // focus keys pressed afterwards move from.
  constexpr int MOST_PASSES = 8;
  // Each pass is a whole ImGui frame, but only the last one is presented. If the row has the focus
  // by the second pass, that is pass 1; otherwise passes go on until it has, or until pass 7.
  for (int pass = 0; pass < 2 || (focus_selected_ && pass < MOST_PASSES); ++pass) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (!game_.running()) draw();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer_, 0x20, 0x24, 0x2C, 0xFF);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // The game started in this pass and the window is hidden, so nothing is presented and the next
    // call goes to the waiting branch.
    if (game_.running()) break;
    if (pass >= 1 && (!focus_selected_ || pass == MOST_PASSES - 1)) {
      // The pixels must be read before the present, after which SDL no longer promises what the
      // back buffer holds.
      if (take_screenshot) screenshot();
      SDL_RenderPresent(renderer_);
      break;
    }
  }
  return !quit_;
}

}  // namespace

// Sets up SDL, the window, ImGui and its font, in that order, and takes them down in reverse.
// Returns 1 when no window or renderer can be had, and otherwise 0 once the launcher is closed.
int run_launcher(const LauncherOptions& options) {
  ::setenv("SDL_VIDEO_X11_WMCLASS", "orva", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "orva", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr,
                 "orva: cannot open the launcher's window: %s\n"
                 "orva: give the game to play: orva GAME\n",
                 SDL_GetError());
    return 1;
  }
  // A scale of 0 becomes 1 and a scale of 9 becomes 4. Only this value is used below, in place of
  // options.scale.
  const int scale = std::clamp(options.scale, 1, 4);
  // Hidden until the library has been loaded, so no empty window is seen meanwhile.
  SDL_Window* window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, BASE_WIDTH * scale,
                                        BASE_HEIGHT * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  // Without hardware acceleration the launcher still runs, drawn by the processor.
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "orva: cannot open the launcher's window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the layout is kept
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().ScaleAllSizes(float(scale));
  bool have_font = false;
  for (const char* file : FONT_FILES) {
    std::error_code ec;
    // The file is looked for first because ImGui treats a font file it cannot open as an error of
    // the program. The first font that loads is used.
    if (std::filesystem::exists(file, ec) && io.Fonts->AddFontFromFileTTF(file, BASE_FONT_SIZE * float(scale))) {
      have_font = true;
      break;
    }
  }
  if (!have_font) {
    ImFontConfig config;
    // ImGui's built-in font is drawn for 13 pixels, so whole multiples of that keep it sharp.
    config.SizePixels = 13.0f * float(scale);
    io.Fonts->AddFontDefault(&config);
  }
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  {
    // The launcher keeps a reference to these options, so they are declared before it and outlive
    // it. The block ends the launcher, and with it the textures, before the renderer is destroyed.
    LauncherOptions scaled = options;
    scaled.scale = scale;
    Launcher launcher(scaled, window, renderer);
    SDL_ShowWindow(window);
    while (launcher.frame()) {
    }
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace orva
