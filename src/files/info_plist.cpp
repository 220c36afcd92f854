/*
 * Reads a whole property list into memory, has libplist parse it and copies one string out, with
 * each failure ending as an empty optional.
 */
#include "files/info_plist.h"

#include <plist/plist.h>

#include <cstdio>
#include <vector>

#include "files/regular_file.h"

namespace orva {
namespace {

// Property lists of a game are small; anything larger is not one.
constexpr long MAX_PLIST_BYTES = 4 * 1024 * 1024;

std::optional<std::vector<char>> read_small_file(const std::string& path) {
  const FileStream f = open_regular_stream(path);
  if (!f) return std::nullopt;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(f.get());
  // This also turns away an empty file and ftell's -1; the upper limit keeps the size within the
  // uint32_t that the parser takes.
  if (size <= 0 || size > MAX_PLIST_BYTES) return std::nullopt;
  std::rewind(f.get());
  std::vector<char> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> read_info_string(const std::string& path, const char* key) {
  const auto bytes = read_small_file(path);
  if (!bytes) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes->data(), static_cast<uint32_t>(bytes->size()), &root);
  if (!root) return std::nullopt;
  std::optional<std::string> value;
  if (plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, key);
    if (node && plist_get_node_type(node) == PLIST_STRING) {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // The text belongs to the node, so it has to be copied before plist_free releases the tree.
      if (text) value.emplace(text, static_cast<size_t>(length));
    }
  }
  plist_free(root);
  return value;
}

}  // namespace orva
