// State of the file layer: the folders, the open files and the directory
// listing.
#pragma once

#include "files/folders.h"

namespace orva {

struct FileSystem {
  Folders folders;
};

}  // namespace orva
