// Loading the program image "main.zb" into VM memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vm/machine.h"

namespace orva {

// The 20-byte header at the start of the file.
struct ImageHeader {
  char magic[4];          // "ZUBO"
  uint16_t format;        // 0x0042
  uint8_t version_major;  // 0..5
  uint8_t version_minor;  // with major 5 only 0
  uint32_t image_size;    // bytes of the file that form the image, header included
  uint32_t zero_area_size;
  uint32_t stack_area_size;
};

enum class LoadStatus : uint8_t {
  Ok,
  NotFound,     // ".ZB file not found"
  HeaderShort,  // "Error reading .ZB file"
  NotImage,     // "Not a .ZB file"
  TooNew,       // "This .ZB file requires a newer ORVA.EXE"
  NoMemory,     // "Error allocating .ZB memory"
  BodyShort,    // no message
  ReadFailed,   // "Error reading .ZB file"
};

// The message shown for a failed load, or nullptr for none.
const char* load_status_message(LoadStatus s);

bool parse_image_header(std::span<const uint8_t> bytes, ImageHeader& out);

// Whether `bytes` start with the header of an image this runtime can run:
// Ok, HeaderShort, NotImage or TooNew. The header is parsed into `out`.
LoadStatus check_image_header(std::span<const uint8_t> bytes, ImageHeader& out);

// The 20 header bytes of an image of the given version and sizes; its image
// size is the header alone.
std::vector<uint8_t> header_only_image(uint32_t zero_area_size, uint32_t stack_area_size, uint8_t version_major = 5,
                                       uint8_t version_minor = 0);

// Builds VM memory from the bytes of an image file: checks the header, lays
// out image, zero area and stack area, sets the image record (stack base,
// saved FP and SP) and makes VM memory block 0. Bytes past the image size are
// ignored. Does not touch the event queue or start any thread.
LoadStatus load_image_bytes(Machine& m, std::span<const uint8_t> file);

// Reads `count` bytes of the image file, from just after its header, into
// `dest`; false when they cannot all be read.
using ImageBodyReader = std::function<bool(uint8_t* dest, uint64_t count)>;

// The same from an image file of `file_size` bytes whose first bytes are
// `head` (the header, or all of a shorter file): the header and the sizes
// are checked and VM memory laid out before anything else is read, and then
// `read_body` reads the image's body straight into VM memory, so that a
// load costs the image's own memory and nothing more.
LoadStatus load_image(Machine& m, std::span<const uint8_t> head, uint64_t file_size, const ImageBodyReader& read_body);

}  // namespace orva
