// Limits and flag bits of the names the image passes with its files.
#pragma once

#include <cstdint>

namespace orva {

// Every name and path buffer holds at most 1023 bytes and an ending 0 byte.
inline constexpr uint32_t MAX_PATH_BYTES = 1024;
inline constexpr uint32_t MAX_NAME_LENGTH = MAX_PATH_BYTES - 1;

// Path flags: bits 0..3 are the folder code, bits 4 and 5 are ignored.
inline constexpr uint8_t FOLDER_CODE_MASK = 0x0F;
inline constexpr uint8_t PATH_JPEG = 0x40;
inline constexpr uint8_t PATH_NO_EXTENSION = 0x80;

// The folder code that stands for the base folder itself.
inline constexpr uint8_t FIRST_BASE_ONLY_CODE = 8;

}  // namespace orva
