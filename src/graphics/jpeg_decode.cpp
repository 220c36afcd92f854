#include "graphics/jpeg_decode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// jerror.h names the codes of jpeglib.h's messages.
#include <jerror.h>

namespace orva {
namespace {

// The error manager and the progress monitor: where a fatal error jumps to,
// the count of warnings that mean the image data is damaged, whether the data
// ended without its end marker, and the text of what ended the load.
struct JpegTrap {
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  int corrupt_data_warnings;
  bool ended_without_marker;
  char message[JMSG_LENGTH_MAX];
};

// Warnings about the entropy-coded data itself: after them libjpeg goes on
// with made-up rows. Warnings about markers and metadata (an unknown JFIF
// revision, stray bytes between markers, a damaged colour profile) leave the
// picture intact and are not counted. The end of the data without an end
// marker is judged apart (note_message).
bool is_corrupt_data_warning(int code) {
  switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
  }
}

JpegTrap& trap_of(j_common_ptr info) { return *reinterpret_cast<JpegTrap*>(info->err); }

// Keeps libjpeg's text of the message that ends the load.
void jump_back(j_common_ptr info) {
  info->err->format_message(info, trap_of(info).message);
  std::longjmp(trap_of(info).jump, 1);
}

// Data that ends without its end marker: libjpeg then reads an end marker in
// its place. For Huffman-coded data that is harmless when the data was
// whole, and when it was not the decoder next finds that marker where it
// needed data and warns that the data ran short, which ends the load; a
// progressive picture is checked once its scans are read (every_coefficient_
// sent). Arithmetic-coded data pads with zeros at a marker without a
// warning, so there a missing end marker ends the load at once.
bool tolerates_missing_end_marker(j_common_ptr info) {
  return info->is_decompressor && !reinterpret_cast<j_decompress_ptr>(info)->arith_code;
}

// The first corrupt-data warning ends the load: the rows libjpeg would make
// up after it are never used, and a huge picture cut short would otherwise
// be decoded to its end in grey.
void note_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  if (info->err->msg_code == JWRN_JPEG_EOF && tolerates_missing_end_marker(info)) {
    trap_of(info).ended_without_marker = true;
    return;
  }
  if (is_corrupt_data_warning(info->err->msg_code)) {
    ++trap_of(info).corrupt_data_warnings;
    jump_back(info);
  }
}

// Whether every coefficient of every component came to its last bit: what
// a progressive picture whose data ended without an end marker must show to
// be taken as whole (a file cut between two scans shows a coefficient not yet
// sent, -1, or not yet refined, above 0).
bool every_coefficient_sent(const jpeg_decompress_struct& info) {
  if (!info.progressive_mode || info.coef_bits == nullptr) return false;
  for (int c = 0; c < info.num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (info.coef_bits[c][k] != 0) return false;
  return true;
}

// A progressive file may hold any number of scans, each a pass over the
// whole coefficient buffer; beyond JPEG_MAX_SCANS the file is refused.
void check_scan_count(j_common_ptr info) {
  if (!info->is_decompressor) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > JPEG_MAX_SCANS) {
    std::snprintf(trap_of(info).message, sizeof trap_of(info).message, "more than %d progressive scans",
                  JPEG_MAX_SCANS);
    std::longjmp(trap_of(info).jump, 1);
  }
}

void print_nothing(j_common_ptr) {}

bool fits_a_bitmap(JDIMENSION width, JDIMENSION height) {
  return width >= 1 && height >= 1 && width <= static_cast<JDIMENSION>(MAX_BITMAP_WIDTH) &&
         height <= static_cast<JDIMENSION>(MAX_BITMAP_HEIGHT);
}

// One decompression. Plain data only: a longjmp back into the functions
// below skips no destructor.
struct JpegSession {
  jpeg_decompress_struct info;
  JpegTrap trap;
  bool created;
};

void refuse(JpegSession& s, const char* why) { std::snprintf(s.trap.message, sizeof s.trap.message, "%s", why); }

// Reads the header and starts decompression to (spare, red, green, blue)
// pixels at full size.
bool jpeg_start(JpegSession& s, const uint8_t* data, size_t size) {
  s.info.err = jpeg_std_error(&s.trap.manager);
  s.trap.manager.error_exit = jump_back;
  s.trap.manager.emit_message = note_message;
  s.trap.manager.output_message = print_nothing;
  s.trap.corrupt_data_warnings = 0;
  s.trap.ended_without_marker = false;
  s.trap.message[0] = '\0';
  s.trap.progress.progress_monitor = check_scan_count;
  if (setjmp(s.trap.jump)) return false;
  jpeg_create_decompress(&s.info);
  s.created = true;
  // libjpeg keeps a progressive picture's coefficients for the whole image;
  // a picture that needs more than this fails at the start instead.
  s.info.mem->max_memory_to_use = JPEG_MAX_MEMORY_BYTES;
  s.info.progress = &s.trap.progress;
  jpeg_mem_src(&s.info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) {
    refuse(s, "no picture in the file");
    return false;
  }
  // Refused before libjpeg sets up buffers for it.
  if (!fits_a_bitmap(s.info.image_width, s.info.image_height)) {
    std::snprintf(s.trap.message, sizeof s.trap.message, "%u x %u is not a size a bitmap can have",
                  static_cast<unsigned>(s.info.image_width), static_cast<unsigned>(s.info.image_height));
    return false;
  }
  s.info.out_color_space = JCS_EXT_XRGB;
  s.info.scale_num = 1;
  s.info.scale_denom = 1;
  const bool multiple_scans = jpeg_has_multiple_scans(&s.info);
  // A picture of several scans is read whole here, before any row.
  jpeg_start_decompress(&s.info);
  if (s.info.output_components != 4) {
    refuse(s, "its colours cannot be read as red, green and blue");
    return false;
  }
  if (multiple_scans && s.trap.ended_without_marker && !every_coefficient_sent(s.info)) {
    refuse(s, "the file ends before the picture's last scan is complete");
    return false;
  }
  return true;
}

// Decodes every row straight into the bitmap's rows.
bool jpeg_read_rows(JpegSession& s, uint8_t* pixels, uint32_t line_length) {
  if (setjmp(s.trap.jump)) return false;
  while (s.info.output_scanline < s.info.output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(s.info.output_scanline) * line_length;
    if (jpeg_read_scanlines(&s.info, &row, 1) != 1) {
      refuse(s, "a row could not be decoded");
      return false;
    }
  }
  jpeg_finish_decompress(&s.info);
  return s.trap.corrupt_data_warnings == 0;
}

void clear_spare_bytes(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) pixels[i * BYTES_PER_PIXEL + PIXEL_SPARE] = 0;
}

}  // namespace

uint32_t jpeg_decode_to_bitmap(BitmapTable& table, std::span<const uint8_t> file, std::string* refusal) {
  if (file.empty()) {
    if (refusal) *refusal = "the file is empty";
    return 0;
  }
  JpegSession session{};
  uint32_t handle = 0;
  bool ok = jpeg_start(session, file.data(), file.size());
  if (ok) {
    const JDIMENSION width = session.info.output_width;
    const JDIMENSION height = session.info.output_height;
    const uint32_t created = bitmap_create(table, static_cast<int32_t>(width), static_cast<int32_t>(height));
    Bitmap* bitmap = created == BITMAP_TABLE_FULL ? nullptr : bitmap_at(table, created);
    ok = bitmap && bitmap->pixels;
    if (!ok && bitmap) bitmap_free(table, created);
    if (!ok) refuse(session, "no bitmap of its size can be made (the table is full or bitmap memory is used up)");
    if (ok) {
      ok = jpeg_read_rows(session, bitmap->pixels.get(), bitmap->line_length);
      if (ok) {
        clear_spare_bytes(bitmap->pixels.get(), size_t{width} * height);
        handle = created;
      } else {
        bitmap_free(table, created);
      }
    }
  }
  if (session.created) jpeg_destroy_decompress(&session.info);
  if (!ok && refusal) *refusal = session.trap.message[0] != '\0' ? session.trap.message : "libjpeg cannot decode it";
  return handle;
}

}  // namespace orva
