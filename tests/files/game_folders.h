// A scratch game for the file tests: a temporary directory (mkdtemp) with a
// resource folder and a data folder, removed at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_system.h"

namespace orva::test {

class GameFolders {
 public:
  GameFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orva-files-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    root = pattern;
    fs.folders.resource_folder = root + "/res/";
    fs.folders.data_folder = root + "/user/Talvenor/Game/";
    fs.folders.bundle_path = root + "/res";
    fs.folders.display_name = "Game";
    std::filesystem::create_directories(root + "/res");
  }
  ~GameFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  GameFolders(const GameFolders&) = delete;
  GameFolders& operator=(const GameFolders&) = delete;

  std::string res(const std::string& rel) const { return fs.folders.resource_folder + rel; }
  std::string data(const std::string& rel) const { return fs.folders.data_folder + rel; }

  // Writes `content` at `path`, creating its folders.
  static void write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  }

  std::string root;
  FileSystem fs;
};

}  // namespace orva::test
