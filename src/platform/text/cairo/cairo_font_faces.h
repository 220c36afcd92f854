// The outline faces behind the runtime's twelve font names: "Helvetica",
// "Courier" and "Times" in plain, bold, oblique or italic, and bold oblique
// or bold italic ("Helvetica-BoldOblique", "Times-Italic", ...). Each name is
// matched through fontconfig and loaded with FreeType once per process; every
// later use shares the loaded face.
#pragma once

#include <string_view>

typedef struct _cairo_font_face cairo_font_face_t;

namespace orva {

// The face for `name`, or nullptr when the name is not one of the twelve or
// no font file can be found for it. The face lives until the process ends;
// callers never release it.
cairo_font_face_t* named_font_face(std::string_view name);

}  // namespace orva
