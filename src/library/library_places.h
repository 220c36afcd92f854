// Where the library and its cached pictures are kept:
// ${XDG_DATA_HOME:-$HOME/.local/share}/orva/library and
// ${XDG_CACHE_HOME:-$HOME/.cache}/orva/.
#pragma once

#include <string>

namespace orva {

// Empty when neither the XDG variable nor HOME is set.
std::string library_file_path();
// Ends with "/"; empty when neither is set.
std::string library_cache_folder();

}  // namespace orva
