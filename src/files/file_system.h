// State of the file layer: the folders, the shared path and name buffers,
// the open files and the directory listing.
#pragma once

#include <string>

#include "files/dir_listing.h"
#include "files/file_table.h"
#include "files/folders.h"

namespace orva {

struct FileSystem {
  Folders folders;
  std::string path_buffer;  // the last resolution's path
  std::string name_buffer;  // the last resolution's cleaned name
  FileTable files;
  DirList listing;
};

}  // namespace orva
