/*
 * Turns one face into the 192 glyph images of a font. rasterise_font opens the library, face and
 * decoder in turn, giving up with a message at the first failure, then takes each slot to a code,
 * a character, a glyph index and a rendered image. The face must be sized before the baseline is
 * computed, because the baseline comes from the scaled metrics and places every glyph.
 */
#include "zbfont/rasterise.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orva::zbfont {
namespace {

struct LibraryCloser {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// The character that code `code` (160..255) stands for in `encoding`, or 0
// when it stands for none.
class CodeDecoder {
 public:
  // Naming the byte order keeps iconv from putting a byte order mark before the character, so four
  // bytes of output are enough.
  explicit CodeDecoder(const std::string& encoding) : cd_(iconv_open("UTF-32LE", encoding.c_str())) {}
  ~CodeDecoder() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  CodeDecoder(const CodeDecoder&) = delete;
  CodeDecoder& operator=(const CodeDecoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  uint32_t decode(uint8_t code) {
    char in[1] = {static_cast<char>(code)};
    unsigned char out[4] = {};
    char* in_p = in;
    char* out_p = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = 4;
    // Returns the descriptor to its initial state, so one code's conversion cannot affect the
    // next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Anything but one full four-byte character counts as no character.
    if (iconv(cd_, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || out_left != 0) return 0;
    // Joins the bytes lowest first: AC 20 00 00 gives 0x20AC.
    return uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 | uint32_t{out[3]} << 24;
  }

 private:
  iconv_t cd_;
};

// Skips codes 128 to 159, which have no slot: slot 95 is code 127 and slot 96 is code 160.
uint8_t code_of_slot(size_t k) { return static_cast<uint8_t>(k < 96 ? k + 32 : k + 64); }

uint8_t clamp_u8(long v) { return static_cast<uint8_t>(std::clamp<long>(v, 0, 255)); }

// Sets the largest pixel size whose ascent plus descent fits `height`.
bool set_size(FT_Face face, uint16_t height) {
  if (!FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, height) == 0;
  // The descender is normally negative, so subtracting it adds the depth below the baseline.
  const long span = face->ascender - face->descender;
  if (span <= 0) return FT_Set_Pixel_Sizes(face, 0, height) == 0;
  // Division rounds down so the text stays within the height: for height 16, 2048 units per em and
  // a span of 2400, 32768 / 2400 gives 13.
  const long ppem = std::max<long>(1, long{height} * face->units_per_EM / span);
  return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0;
}

GlyphImage render(FT_Face face, FT_UInt index, int baseline) {
  GlyphImage g;
  // A glyph that fails to load becomes an empty one with no advance; the rest of the font goes on.
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  // FreeType gives the advance in 64ths of a pixel: 500 is 7.8 and rounds to 8.
  g.advance = clamp_u8(std::lround(slot->advance.x / 64.0));
  const FT_Bitmap& bm = slot->bitmap;
  // The format has no left bearing: blank columns carry it.
  const int pad = std::max(0, slot->bitmap_left);
  g.width = clamp_u8(pad + static_cast<long>(bm.width));
  // bitmap_top counts up from the baseline, `top` down from the text box. With baseline 12, a
  // bitmap_top of 9 gives 3, while 14 gives -2, so two rows are cut off and the glyph starts at 0.
  int top = baseline - slot->bitmap_top;
  int skip = 0;
  if (top < 0) {
    skip = -top;
    top = 0;
  }
  g.top = clamp_u8(top);
  const int rows = std::min<int>(255, std::max<int>(0, static_cast<int>(bm.rows) - skip));
  for (int r = 0; r < rows; ++r) {
    std::vector<bool> row(g.width, false);
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r + skip) * bm.pitch;
    for (unsigned x = 0; x < bm.width && pad + x < g.width; ++x) {
      // FreeType keeps the leftmost pixel in the high bit, the reverse of what glyph_bytes writes.
      // Other pixel modes are read as a byte a pixel, with ink from 128 up.
      const bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[x / 8] >> (7 - x % 8)) & 1 : src[x] >= 128;
      row[pad + x] = ink;
    }
    g.rows.push_back(std::move(row));
  }
  // Blank rows at the bottom carry nothing.
  while (!g.rows.empty() && std::none_of(g.rows.back().begin(), g.rows.back().end(), [](bool b) { return b; }))
    g.rows.pop_back();
  // With no rows left the top has no meaning. Zeroing it makes blank glyphs of equal width and
  // advance identical, so write_font_file can share them.
  if (g.rows.empty()) g.top = 0;
  return g;
}

}  // namespace

std::optional<FontImage> rasterise_font(const FontRequest& request, std::string& error) {
  if (request.height == 0 || request.height > 255) {
    error = "height must be 1..255";
    return std::nullopt;
  }
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    error = "FreeType could not start";
    return std::nullopt;
  }
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), request.face_path.c_str(), 0, &raw_face) != 0) {
    error = "cannot open face " + request.face_path;
    return std::nullopt;
  }
  // Declared after the library so that it is destroyed first: FT_Done_FreeType frees the faces
  // still open, and closing one after that would touch freed memory.
  std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw_face);
  if (!set_size(face.get(), request.height)) {
    error = "cannot size face " + request.face_path;
    return std::nullopt;
  }
  CodeDecoder decoder(request.encoding);
  if (!decoder.ok()) {
    error = "unknown encoding " + request.encoding;
    return std::nullopt;
  }

  // Rounds a part pixel up, then keeps the baseline inside the text box: 12.3 becomes 13.
  const int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
  const int baseline = std::clamp(ascent, 0, int{request.height});
  FontImage font;
  font.height = request.height;
  font.metric = request.metric.value_or(static_cast<uint16_t>(baseline));
  font.flags = request.flags;
  for (size_t k = 0; k < font.glyphs.size(); ++k) {
    const uint8_t code = code_of_slot(k);
    // Code 127 is what control codes draw as: the face's missing-glyph box.
    const uint32_t character = code == 127 ? 0 : code < 128 ? code : decoder.decode(code);
    // Index 0 is the missing-glyph box. FT_Get_Char_Index also returns 0 for a character the face
    // lacks, so both cases draw alike.
    const FT_UInt index = character == 0 ? 0 : FT_Get_Char_Index(face.get(), character);
    font.glyphs[k] = render(face.get(), index, baseline);
  }
  return font;
}

}  // namespace orva::zbfont
