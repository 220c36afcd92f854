/*
 * Lists one folder at a time, marks the entries recognised as games, and runs a modal ImGui window
 * over that list until a path is chosen or the window closes. FolderBrowser::open only records
 * what to show; draw, called once a frame, opens the popup and handles input, and change_to
 * reloads the list for a new folder. A folder change asked for while drawing is applied after the
 * rows and buttons are done, because the rows are read straight from entries_.
 */
#include "launcher/folder_browser.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/host_paths.h"
#include "library/game_probe.h"

namespace orva {

std::vector<BrowserEntry> browse(const std::string& folder) {
  std::vector<BrowserEntry> out;
  if (folder != "/") out.push_back({"..", true, false});
  std::vector<BrowserEntry> found;
  std::error_code ec;
  // A folder that cannot be read ends the loop at once, so the result is then just ".." and the
  // user can still go back up.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.')) continue;
    // A failure here only makes the entry count as no folder: the increment sets ec afresh before
    // the loop tests it.
    const bool is_folder = it->is_directory(ec);
    if (!is_folder && !name_equal_nocase(name, "main.zb")) continue;
    found.push_back({name, is_folder, probe_game(it->path().string()).has_value()});
  }
  // ".." is kept out of the sort, so it stays first whatever the other names are. Names compare by
  // byte, so "Zoo" comes before "apple".
  std::sort(found.begin(), found.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

std::string enter(const std::string& folder, const std::string& name) {
  if (name == "..") {
    // The parent is worked out from the text alone: "/a/b" gives "/a", and "/a" gives "/".
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    return parent.empty() ? "/" : parent;
  }
  return folder == "/" ? "/" + name : folder + "/" + name;
}

void FolderBrowser::open(Purpose purpose, const std::string& title, const std::string& start) {
  purpose_ = purpose;
  title_ = title;
  std::string folder = start;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    const char* home = std::getenv("HOME");
    folder = home && home[0] == '/' ? home : "/";
  }
  change_to(absolute_path(folder));
  open_ = true;
  just_opened_ = true;
}

void FolderBrowser::change_to(const std::string& folder) {
  folder_ = folder;
  entries_ = browse(folder);
  // Starts on the first real entry, so that confirming straight away does not lead back up; ".."
  // is selected only when it is alone.
  selected_ = entries_.size() > 1 && entries_[0].name == ".." ? 1 : 0;
  focus_first_ = true;
}

std::optional<std::string> FolderBrowser::draw(float scale) {
  if (!open_) return std::nullopt;
  // The popup has to be opened inside an ImGui frame, so open leaves a flag and the first draw
  // after it does the work.
  if (just_opened_) {
    ImGui::OpenPopup(title_.c_str());
    just_opened_ = false;
  }
  const ImGuiViewport* view = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(view->Size.x * 0.5f, view->Size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(view->Size.x * 0.85f, view->Size.y * 0.85f));
  std::optional<std::string> chosen;
  // False means ImGui no longer shows the popup, so open_ follows it. EndPopup may only be called
  // after a true result.
  if (!ImGui::BeginPopupModal(title_.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) {
    open_ = false;
    return std::nullopt;
  }
  ImGui::TextUnformatted(folder_.c_str());
  const float buttons = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
  ImGui::BeginChild("entries", ImVec2(0, -buttons), true, ImGuiWindowFlags_NavFlattened);
  std::optional<std::string> change;
  for (int i = 0; i < int(entries_.size()); ++i) {
    const BrowserEntry& e = entries_[size_t(i)];
    const std::string label = (e.folder ? "[" + e.name + "]" : e.name) + (e.game ? "   (game)" : "");
    ImGui::PushID(i);
    const bool pressed = ImGui::Selectable(
        label.c_str(), selected_ == i, ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_DontClosePopups);
    // SetFocusID takes the ID of the item just submitted, so this has to follow the Selectable
    // directly. It runs once for each folder change; otherwise it would pull the focus back every
    // frame.
    if (focus_first_ && i == selected_) {
      ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
      ImGui::GetCurrentContext()->NavDisableHighlight = false;
      ImGui::SetScrollHereY();
      focus_first_ = false;
    }
    if (ImGui::IsItemFocused()) selected_ = i;
    // A single click only selects and a double click acts, while a press from the keyboard or a
    // controller acts at once.
    const bool by_mouse = ImGui::GetIO().MouseReleased[0] || ImGui::GetIO().MouseClicked[0];
    if (pressed) selected_ = i;
    if (pressed && (!by_mouse || ImGui::IsMouseDoubleClicked(0))) {
      // A folder opens (a game's folder, when a game is wanted, is taken);
      // a main.zb is taken.
      if (e.folder && !(e.game && purpose_ == Purpose::Game)) {
        change = enter(folder_, e.name);
      } else if (e.game || purpose_ == Purpose::Folder) {
        chosen = enter(folder_, e.name);
      }
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  (void)scale;
  const bool have_entry =
      selected_ >= 0 && selected_ < int(entries_.size()) && entries_[size_t(selected_)].name != "..";
  if (purpose_ == Purpose::Game) {
    // have_entry is tested first because selected_ may point at nothing when the list is empty.
    ImGui::BeginDisabled(!have_entry || !entries_[size_t(selected_)].game);
    if (ImGui::Button("Add this game")) chosen = enter(folder_, entries_[size_t(selected_)].name);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Add this folder")) chosen = folder_;
  } else {
    if (ImGui::Button("Scan this folder")) chosen = folder_;
  }
  ImGui::SameLine();
  if (ImGui::Button("Up")) change = enter(folder_, "..");
  ImGui::SameLine();
  const bool cancel = ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  if (change) change_to(*change);
  // A cancelled window returns nothing, like a frame without a choice; is_open tells the two
  // apart.
  if (chosen || cancel) {
    ImGui::CloseCurrentPopup();
    open_ = false;
  }
  ImGui::EndPopup();
  return chosen;
}

}  // namespace orva
