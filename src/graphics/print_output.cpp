/*
 * Picks a free file name for a finished document and writes it below the data folder.
 * check_printout_folder tests the folder before a job opens; save_printout resolves the path anew
 * when the job ends, as the two share no state. Failures come back as text in
 * PrintoutPlace::error, beside the path concerned.
 */
#include "graphics/print_output.h"

#include <sys/stat.h>

#include "files/atomic_write.h"
#include "files/folders.h"
#include "files/host_paths.h"

namespace orva {
namespace {

constexpr std::string_view PRINTOUT_FOLDER = "Printouts/";
constexpr size_t NAME_LIMIT = 200;  // bytes, leaving room for the date and a suffix
// The bare name counts as number 1, so the added numbers run from 2 to 1000.
constexpr int MAX_SUFFIX = 1000;

std::string file_name_part(std::string_view display_name) {
  std::string name;
  for (char c : display_name) {
    const auto b = static_cast<unsigned char>(c);
    name += (c == '/' || b < 0x20 || b == 0x7F) ? '-' : c;
  }
  if (name.size() > NAME_LIMIT) {
    // name[cut] is the first byte dropped; while it is a UTF-8 continuation byte, the cut moves
    // back. With a two-byte character at 199 and 200 the cut ends at 199, and the character goes
    // as a whole.
    size_t cut = NAME_LIMIT;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    name.resize(cut);
  }
  if (name.empty() || name == "." || name == "..") name = "Printout";
  return name;
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a missing file also counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string printout_file_name(std::string_view display_name, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  return file_name_part(display_name) + " " + stamp + ".pdf";
}

PrintoutPlace check_printout_folder(const Folders& folders) {
  if (folders.data_folder.empty()) return {std::string(PRINTOUT_FOLDER), "there is no data folder"};
  // The folder of a document path below it, made on the way.
  const std::optional<std::string> inside =
      path_for_writing(folders.data_folder, std::string(PRINTOUT_FOLDER) + "x", true);
  if (!inside) return {folders.data_folder + std::string(PRINTOUT_FOLDER), "the folder leaves the data folder"};
  // Drops the one-letter document name added above, which leaves the folder's own path.
  const std::string folder = inside->substr(0, inside->size() - 1);
  const WriteResult writable = check_folder_writable(folder);
  return {folder, writable.reason()};
}

PrintoutPlace save_printout(const Folders& folders, std::span<const uint8_t> pdf, std::time_t when) {
  if (folders.data_folder.empty()) return {std::string(PRINTOUT_FOLDER), "there is no data folder"};
  const std::string name = printout_file_name(folders.display_name, when);
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n <= MAX_SUFFIX; ++n) {
    const std::string candidate = n == 1 ? name : stem + " " + std::to_string(n) + ".pdf";
    const std::optional<std::string> path =
        path_for_writing(folders.data_folder, std::string(PRINTOUT_FOLDER) + candidate, true);
    if (!path) return {folders.data_folder + std::string(PRINTOUT_FOLDER), "the folder leaves the data folder"};
    if (exists(*path)) continue;
    // The first free name decides: a failed write is reported with its path, and no further name
    // is tried.
    return {*path, write_file_atomically(*path, pdf).reason()};
  }
  return {folders.data_folder + std::string(PRINTOUT_FOLDER) + name, "every name for it is taken"};
}

}  // namespace orva
