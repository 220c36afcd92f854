/*
 * Resolves a fixed set of font names to cairo font faces, loading each on first request. A name
 * becomes a slot in the table, fontconfig picks a file for that slot's family, weight and slant,
 * and FreeType opens it for cairo. One process-wide cache, guarded by a mutex, holds the FreeType
 * library, the faces and a record of which slots were tried.
 */
#include "platform/text/cairo/cairo_font_faces.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <mutex>
#include <string>

namespace orva {
namespace {

struct FaceName {
  std::string_view name;
  const char* family;
  int weight;
  int slant;
};

constexpr int REGULAR = FC_WEIGHT_REGULAR;
constexpr int BOLD = FC_WEIGHT_BOLD;
constexpr int ROMAN = FC_SLANT_ROMAN;
constexpr int OBLIQUE = FC_SLANT_OBLIQUE;
constexpr int ITALIC = FC_SLANT_ITALIC;

// A row's position is also its slot in the cache arrays, which take their size from this table.
constexpr std::array<FaceName, 12> FACE_NAMES{{
    {"Helvetica", "Helvetica", REGULAR, ROMAN},
    {"Helvetica-Bold", "Helvetica", BOLD, ROMAN},
    {"Helvetica-Oblique", "Helvetica", REGULAR, OBLIQUE},
    {"Helvetica-BoldOblique", "Helvetica", BOLD, OBLIQUE},
    {"Courier", "Courier", REGULAR, ROMAN},
    {"Courier-Bold", "Courier", BOLD, ROMAN},
    {"Courier-Oblique", "Courier", REGULAR, OBLIQUE},
    {"Courier-BoldOblique", "Courier", BOLD, OBLIQUE},
    {"Times", "Times", REGULAR, ROMAN},
    {"Times-Bold", "Times", BOLD, ROMAN},
    {"Times-Italic", "Times", REGULAR, ITALIC},
    {"Times-BoldItalic", "Times", BOLD, ITALIC},
}};

// The font file fontconfig chooses for a family, weight and slant, with the
// face index inside it.
bool match_font_file(const FaceName& want, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(want.family));
  FcPatternAddInteger(pattern, FC_WEIGHT, want.weight);
  FcPatternAddInteger(pattern, FC_SLANT, want.slant);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before the match: the first applies the configured rules, such as
  // family aliases, and the second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The match is the nearest font available, so its family may differ from the one asked for.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    // The path belongs to the match pattern, so it is copied before that is destroyed.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

// Cairo identifies user data by the key's address; its contents do not matter.
const cairo_user_data_key_t FT_FACE_KEY{};

void done_ft_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// Loads one face. The FreeType face is handed to cairo, which releases it
// with the cairo face. Load flags 0 leave hinting and anti-aliasing to the
// font options of each use, whatever the user's fontconfig rules say.
cairo_font_face_t* load_face(FT_Library library, const FaceName& want) {
  std::string file;
  int index = 0;
  if (!match_font_file(want, file, index)) return nullptr;
  FT_Face ft_face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &ft_face) != 0) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
  // If attaching fails, cairo has not taken over the FreeType face, so it is released by hand
  // here, after the cairo face that refers to it.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &FT_FACE_KEY, ft_face, done_ft_face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ft_face);
    return nullptr;
  }
  return face;
}

// A slot that is tried but holds a null face records a failed load. The lock also keeps calls that
// open faces on the shared FreeType library from overlapping.
struct FaceCache {
  std::mutex lock;
  FT_Library library = nullptr;
  bool library_failed = false;
  std::array<cairo_font_face_t*, FACE_NAMES.size()> faces{};
  std::array<bool, FACE_NAMES.size()> tried{};
};

FaceCache& face_cache() {
  static FaceCache* cache = new FaceCache;  // kept to the end of the process
  return *cache;
}

}  // namespace

cairo_font_face_t* named_font_face(std::string_view name) {
  size_t slot = FACE_NAMES.size();
  for (size_t i = 0; i < FACE_NAMES.size(); ++i) {
    if (FACE_NAMES[i].name == name) slot = i;
  }
  if (slot == FACE_NAMES.size()) return nullptr;

  FaceCache& cache = face_cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.tried[slot]) return cache.faces[slot];
  if (!cache.library && !cache.library_failed) {
    cache.library_failed = FT_Init_FreeType(&cache.library) != 0;
  }
  // Marked whatever the outcome, so a missing font costs one search and later calls return nullptr
  // at once.
  cache.tried[slot] = true;
  if (cache.library) cache.faces[slot] = load_face(cache.library, FACE_NAMES[slot]);
  return cache.faces[slot];
}

}  // namespace orva
