/*
 * Turns the bytes of a program image into laid-out VM memory. A load parses and checks the fixed
 * header, computes the image, zero and stack areas from its sizes, charges the budget, allocates,
 * and only then copies the header and has a callback fill in the body. The in-memory entry point
 * wraps its span in such a callback, so both entry points share one path.
 */
#include "vm/image_loader.h"

#include <algorithm>
#include <cstring>

namespace orva {

const char* load_status_message(LoadStatus s) {
  switch (s) {
    case LoadStatus::NotFound: return ".ZB file not found";
    case LoadStatus::HeaderShort:
    case LoadStatus::ReadFailed: return "Error reading .ZB file";
    case LoadStatus::NotImage: return "Not a .ZB file";
    case LoadStatus::TooNew: return "This .ZB file requires a newer ORVA.EXE";
    case LoadStatus::NoMemory: return "Error allocating .ZB memory";
    case LoadStatus::Ok:
    case LoadStatus::BodyShort: break;
  }
  return nullptr;
}

bool parse_image_header(std::span<const uint8_t> bytes, ImageHeader& out) {
  if (bytes.size() < IMAGE_HEADER_SIZE) return false;
  const uint8_t* p = bytes.data();
  std::memcpy(out.magic, p, 4);
  out.format = static_cast<uint16_t>(p[4] | p[5] << 8);
  out.version_major = p[6];
  out.version_minor = p[7];
  // Each byte is widened to uint32_t before shifting, since a promoted int shifted by 24 could run
  // into its sign bit.
  auto u32 = [p](int at) {
    return static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
           static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
  };
  out.image_size = u32(8);
  out.zero_area_size = u32(12);
  out.stack_area_size = u32(16);
  return true;
}

std::vector<uint8_t> header_only_image(uint32_t zero_area_size, uint32_t stack_area_size, uint8_t version_major,
                                       uint8_t version_minor) {
  std::vector<uint8_t> bytes(IMAGE_HEADER_SIZE, 0);
  std::memcpy(bytes.data(), "ZUBO", 4);
  // Byte 5 keeps its zero fill, so the little-endian format word reads back as 0x0042.
  bytes[4] = 0x42;
  bytes[6] = version_major;
  bytes[7] = version_minor;
  auto put32 = [&bytes](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(8, IMAGE_HEADER_SIZE);
  put32(12, zero_area_size);
  put32(16, stack_area_size);
  return bytes;
}

LoadStatus check_image_header(std::span<const uint8_t> bytes, ImageHeader& h) {
  if (!parse_image_header(bytes, h)) return LoadStatus::HeaderShort;
  if (std::memcmp(h.magic, "ZUBO", 4) != 0 || h.format != 0x0042) return LoadStatus::NotImage;
  // Version 4.9 passes, while 5.1 and 6.0 are too new.
  if (h.version_major > 5 || (h.version_major == 5 && h.version_minor != 0)) return LoadStatus::TooNew;
  return LoadStatus::Ok;
}

LoadStatus load_image_bytes(Machine& m, std::span<const uint8_t> file) {
  // The clamp matters because span::first past the end is undefined; a file under 20 bytes goes on
  // whole and comes back as HeaderShort.
  return load_image(m, file.first(std::min<size_t>(file.size(), IMAGE_HEADER_SIZE)), file.size(),
                    [file](uint8_t* dest, uint64_t count) {
                      std::memcpy(dest, file.data() + IMAGE_HEADER_SIZE, count);
                      return true;
                    });
}

LoadStatus load_image(Machine& m, std::span<const uint8_t> head, uint64_t file_size, const ImageBodyReader& read_body) {
  ImageHeader h;
  if (const LoadStatus header = check_image_header(head, h); header != LoadStatus::Ok) return header;

  // An image size below the header's own 20 bytes is taken as 20; sizes whose
  // sum does not fit the 32-bit address space cannot be laid out.
  const uint64_t image_size = h.image_size < IMAGE_HEADER_SIZE ? IMAGE_HEADER_SIZE : h.image_size;
  // The sums are 64-bit so that three 32-bit sizes cannot wrap before the range check. Sizes 0x14,
  // 0x100 and 0x200 give stack base 0x114 and total 0x314.
  const uint64_t stack_base = image_size + h.zero_area_size;
  const uint64_t total = stack_base + h.stack_area_size;
  if (total > 0xFFFFFFFFull) return LoadStatus::NoMemory;

  // The declared areas count against the game's memory budget whole, though
  // the zero and stack areas cost nothing until the image touches them.
  if (!m.budget.hold_image(total)) return LoadStatus::NoMemory;

  m.image.stack_base = static_cast<uint32_t>(stack_base);
  m.image.saved_fp = m.image.saved_sp = static_cast<uint32_t>(stack_base);
  m.image.total_size = static_cast<uint32_t>(total);
  // Fresh VM memory reads as zeros: the zero area is already what it must be.
  if (!m.memory.allocate(static_cast<uint32_t>(total))) return LoadStatus::NoMemory;
  m.blocks.attach_vm_memory(&m.memory);

  std::memcpy(m.memory.at(0), head.data(), IMAGE_HEADER_SIZE);
  const uint64_t body = image_size - IMAGE_HEADER_SIZE;
  // Cannot go below zero as long as file_size counts the bytes in head, because the header check
  // has already required 20 of them.
  const uint64_t have = file_size - IMAGE_HEADER_SIZE;
  const uint64_t reading = body < have ? body : have;
  m.memory.expect_whole_write(IMAGE_HEADER_SIZE, reading);
  if (!read_body(m.memory.at(IMAGE_HEADER_SIZE), reading)) return LoadStatus::ReadFailed;
  // With an image size of 100 and a 60-byte file, body is 80 and have is 40: those 40 bytes are
  // loaded, the rest stays zero, and BodyShort is returned.
  if (have < body) return LoadStatus::BodyShort;
  return LoadStatus::Ok;
}

}  // namespace orva
