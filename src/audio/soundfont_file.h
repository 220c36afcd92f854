// The cheap check that a file is a SoundFont, made before the synthesiser
// ever reads it: the file can be opened and begins with a RIFF header of form
// "sfbk" whose size fits inside the file.
#pragma once

#include <string>

namespace orva {

// "" when `path` passes, else why not, as a sentence that names the file
// ("cannot open the SoundFont F: ...", "F is not a SoundFont ...").
std::string soundfont_file_problem(const std::string& path);

}  // namespace orva
