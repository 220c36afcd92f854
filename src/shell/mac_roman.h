// Texts the image shows in message boxes are Mac Roman bytes.
#pragma once

#include <string>
#include <string_view>

namespace orva {

// Converts Mac Roman bytes to UTF-8 (every byte has a character).
std::string mac_roman_to_utf8(std::string_view text);

}  // namespace orva
