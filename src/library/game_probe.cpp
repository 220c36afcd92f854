/*
 * Turns a path into a game in stages: the argument is resolved to a folder, main.zb is looked up
 * in its resource folder, and the start of that image must pass the header check. Each stage can
 * refuse with one line in `why`, and the result is filled in only after the last one.
 */
#include "library/game_probe.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "command_line/game_path.h"
#include "files/folders.h"
#include "files/host_paths.h"
#include "library/content_hash.h"
#include "vm/image_loader.h"

namespace orva {

namespace {

// Enough of an image to tell two games apart; reading it whole would make
// scanning a large collection slow.
constexpr size_t FINGERPRINT_BYTES = 64 * 1024;

// `why` may be null: a scan probes many folders and wants no reasons.
void set_why(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

}  // namespace

std::string absolute_path(const std::string& path) { return absolute_folder(path); }

std::optional<ProbedGame> probe_game(const std::string& path, std::string* why) {
  const GameArgument argument = game_folder_from_argument(path);
  if (!argument.error.empty()) {
    set_why(why, argument.error);
    return std::nullopt;
  }
  FolderRequest request;
  request.game_path = argument.folder;
  request.data_dir.emplace(1, '/');  // the data folder is not wanted here; this keeps it from needing HOME
  const FolderLocation place = locate_folders(request);
  if (!place.error.empty()) {
    set_why(why, path + " is not a game: it is not a folder");
    return std::nullopt;
  }
  const auto image = find_existing(place.folders.resource_folder, "main.zb");
  if (!image) {
    set_why(why, path + " is not a game: it has no main.zb");
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(image->c_str(), "rb"), std::fclose);
  struct stat st {};
  // The order matters: fstat needs an open file. The S_ISREG test turns away a folder called
  // main.zb, which fopen may open for reading.
  if (!file || ::fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    set_why(why, *image + " cannot be read");
    return std::nullopt;
  }
  std::vector<uint8_t> head(FINGERPRINT_BYTES);
  // A short image gives a smaller `got`; the check and the hash below use only those bytes, not
  // the zeros after them.
  const size_t got = std::fread(head.data(), 1, head.size(), file.get());
  ImageHeader header{};
  if (check_image_header({head.data(), got}, header) != LoadStatus::Ok) {
    set_why(why, *image + " is not a program image orva can run");
    return std::nullopt;
  }
  ProbedGame game;
  game.path = place.folders.bundle_path;
  game.name = place.folders.display_name;
  game.image_path = *image;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  // The size's hash is fed into the hash of the head, so images of 70000 and 80000 bytes that
  // share their first 65536 still differ. Library entries store the result, so another formula
  // would no longer match games that have moved.
  game.fingerprint = content_hash(head.data(), got, content_hash(reinterpret_cast<const uint8_t*>(&size), sizeof size));
  return game;
}

}  // namespace orva
