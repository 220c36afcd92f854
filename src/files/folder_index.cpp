/*
 * Answers name lookups that ignore letter case from folder listings held in memory, reading a
 * folder again when its listing can no longer be relied on. The free functions at the end pass
 * their calls to one shared FolderIndexes object, whose mutex guards the listings. stored_name
 * reads and stores listings, name_if_indexed answers from a settled one whose stamp still matches,
 * and entry_changed patches a listing, so it has to be called once the change is on disk.
 */
#include "files/folder_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orva {
namespace {

// Folders indexed at once; the one used least lately gives way.
constexpr size_t MAX_INDEXED_FOLDERS = 64;
// A folder changed this recently may change again within the same tick of
// the file system's clock without its time moving: such an index serves the
// lookup that read it and is read again for the next.
constexpr int64_t UNSETTLED_NS = 20'000'000;

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Device and inode tell apart a different folder put at the same path, the two times a change to
// the same folder. The change time also moves when something sets the modification time back.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const FolderStamp&) const = default;
};

std::optional<FolderStamp> stamp_of(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderStamp{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// Takes the later of the two times: a change 5 ms ago gives 5'000'000, which is not above the
// limit, so the result is false. A time ahead of the clock gives a negative age and counts as
// unsettled too.
bool settled(const FolderStamp& stamp) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now) - std::max(stamp.modified, stamp.changed) > UNSETTLED_NS;
}

std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return key;
}

struct FolderIndex {
  FolderStamp stamp;
  bool settled = false;
  uint64_t last_use = 0;
  // Folded name -> every stored name of that form (nearly always one).
  std::unordered_map<std::string, std::vector<std::string>> names;

  void add(std::string_view name) {
    std::vector<std::string>& same = names[folded(name)];
    if (std::find(same.begin(), same.end(), name) == same.end()) same.emplace_back(name);
  }
  void remove(std::string_view name) {
    const auto it = names.find(folded(name));
    if (it == names.end()) return;
    std::erase(it->second, name);
    // No empty list may stay behind: the lookups take the smallest element of whatever list they
    // find.
    if (it->second.empty()) names.erase(it);
  }
};

// The stamp was taken before the listing, so a change made while reading leaves it older than the
// folder's, and a later lookup sees the difference.
std::optional<FolderIndex> read_folder(const std::string& folder, const FolderStamp& stamp) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return std::nullopt;
  FolderIndex index;
  index.stamp = stamp;
  index.settled = settled(stamp);
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view entry(e->d_name);
    if (entry != "." && entry != "..") index.add(entry);
  }
  return index;
}

class FolderIndexes {
 public:
  IndexedName name_if_indexed(const std::string& folder, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto it = folders_.find(folder);
    if (it == folders_.end() || !it->second.settled) return {};
    const auto stamp = stamp_of(folder);
    if (!stamp || !(*stamp == it->second.stamp)) return {};
    it->second.last_use = ++uses_;
    const auto found = it->second.names.find(folded(name));
    // Known to be absent, unlike the {} above, which leaves the caller to look on disk.
    if (found == it->second.names.end()) return {true, std::nullopt};
    if (std::find(found->second.begin(), found->second.end(), name) != found->second.end()) {
      return {true, std::string(name)};
    }
    // With "Save" and "save" stored, "SAVE" gets "Save", as 'S' is 83 and 's' is 115.
    return {true, *std::min_element(found->second.begin(), found->second.end())};
  }

  std::optional<std::string> stored_name(const std::string& folder, std::string_view name) {
    const auto stamp = stamp_of(folder);
    std::lock_guard lock(mutex_);
    if (!stamp) {
      folders_.erase(folder);
      return std::nullopt;
    }
    auto it = folders_.find(folder);
    if (it == folders_.end() || !(it->second.stamp == *stamp) || !it->second.settled) {
      auto index = read_folder(folder, *stamp);
      if (!index) {
        if (it != folders_.end()) folders_.erase(it);
        return std::nullopt;
      }
      if (it == folders_.end()) {
        make_room();
        it = folders_.emplace(folder, std::move(*index)).first;
      } else {
        it->second = std::move(*index);
      }
    }
    it->second.last_use = ++uses_;
    const auto found = it->second.names.find(folded(name));
    if (found == it->second.names.end()) return std::nullopt;
    return *std::min_element(found->second.begin(), found->second.end());
  }

  void entry_changed(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    // "/data/x/Save" gives the folder "/data/x/" and the name "Save"; the slash stays because the
    // listings are keyed by folder paths ending in one.
    const std::string folder = path.substr(0, slash + 1);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    std::lock_guard lock(mutex_);
    const auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    const auto stamp = stamp_of(folder);
    if (!stamp) {
      folders_.erase(it);
      return;
    }
    struct stat st {};
    // The disk decides between adding and removing, so callers need not say which happened. lstat
    // counts a link with a missing target as an entry.
    if (::lstat(path.c_str(), &st) == 0) {
      it->second.add(name);
    } else {
      it->second.remove(name);
    }
    // The new stamp covers the reported change, so the next lookup does not take it for a foreign
    // one.
    it->second.stamp = *stamp;
    // The change is the runtime's own: what the index holds is what is there.
    it->second.settled = true;
  }

 private:
  void make_room() {
    if (folders_.size() < MAX_INDEXED_FOLDERS) return;
    const auto oldest = std::min_element(folders_.begin(), folders_.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    folders_.erase(oldest);
  }

  std::mutex mutex_;
  std::unordered_map<std::string, FolderIndex> folders_;
  // A counter rather than a time: it goes up before each use is recorded, so the smallest last_use
  // marks the folder to drop.
  uint64_t uses_ = 0;
};

FolderIndexes& indexes() {
  static FolderIndexes all;
  return all;
}

}  // namespace

std::optional<std::string> stored_name_in_folder(const std::string& folder, std::string_view name) {
  return indexes().stored_name(folder, name);
}

IndexedName name_if_indexed(const std::string& folder, std::string_view name) {
  return indexes().name_if_indexed(folder, name);
}

void note_folder_entry_changed(const std::string& path) { indexes().entry_changed(path); }

}  // namespace orva
