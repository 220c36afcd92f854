// A settings text over a scratch game's folders, with helpers to see the
// text and the saved file as strings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../files/game_folders.h"
#include "services/settings_operations.h"

namespace orva::test {

class SettingsTest : public ::testing::Test {
 protected:
  // The text in memory, without its ending 0 byte.
  std::string text() const {
    return s.has_text() ? std::string(reinterpret_cast<const char*>(s.text.get()), s.end()) : "";
  }
  std::string saved(const std::string& name = "settings.cfg") const { return GameFolders::read(g.data(name)); }
  void write_file(const std::string& content, const std::string& name = "settings.cfg") {
    GameFolders::write(g.data(name), content);
  }
  // Loads `content` as the settings file.
  int32_t load_text(const std::string& content) {
    write_file(content);
    return settings_load(s, g.fs, "settings.cfg");
  }
  std::string read_line(size_t capacity, int32_t* status) {
    std::vector<uint8_t> buf(capacity, 0xEE);
    *status = settings_read_line(s, buf);
    return buf.empty() ? "" : std::string(reinterpret_cast<const char*>(buf.data()));
  }

  GameFolders g;
  SettingsText s;
};

}  // namespace orva::test
