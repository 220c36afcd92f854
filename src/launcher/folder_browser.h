// The launcher's chooser of a game or a folder: one folder's contents at a
// time, as a list the keyboard, a controller or the mouse walks through.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orva {

struct BrowserEntry {
  std::string name;
  bool folder = false;
  bool game = false;  // a game's folder, bundle or main.zb
};

// The entries of `folder` worth showing: ".." first (unless at "/"), then
// folders and main.zb files by name; hidden ones left out.
std::vector<BrowserEntry> browse(const std::string& folder);

// The folder ".." or NAME leads to from `folder`.
std::string enter(const std::string& folder, const std::string& name);

class FolderBrowser {
 public:
  enum class Purpose { Game, Folder };
  // Opens the chooser at `start` (else the home folder) with `title`.
  void open(Purpose purpose, const std::string& title, const std::string& start);
  bool is_open() const { return open_; }
  // Draws it (inside an ImGui frame); the chosen path once one is chosen.
  std::optional<std::string> draw(float scale);

 private:
  void change_to(const std::string& folder);
  Purpose purpose_ = Purpose::Game;
  std::string title_;
  std::string folder_;
  std::vector<BrowserEntry> entries_;
  int selected_ = 0;
  bool open_ = false;
  bool just_opened_ = false;
  bool focus_first_ = false;
};

}  // namespace orva
