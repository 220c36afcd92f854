// Creating and removing folders in the data folder.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

struct FileSystem;

// 0 when the folder exists afterwards (created now or before), -1 otherwise;
// only the last component is created, its parent must exist. A name that is
// a leading part of "../COMMONUI" (any case, the empty name included) stands
// for the data folder's "CommonUI".
int32_t folder_create(FileSystem& fs, std::string_view name);

// Removes the data folder's folder `name` if it is empty.
void folder_remove(FileSystem& fs, std::string_view name);

}  // namespace orva
