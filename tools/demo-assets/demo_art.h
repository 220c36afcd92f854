// The demo game's art and sounds, drawn and synthesised from code.
#pragma once

#include <cstdint>
#include <vector>

#include "asset_writers.h"

namespace orva::demo_assets {

// The magenta that the game's pictures use as their key colour: the loader
// is given pixel (0, 0), which is always this colour, and hides every pixel
// of it.
inline constexpr Rgb KEY_COLOUR{255, 0, 255};

Picture meadow_background();   // 640 x 480 night meadow (saved as JPEG)
Picture firefly_sprite();      // 32 x 32, key colour around the glow (24-bit BMP)
PalettePicture jar_icon();     // 40 x 56 glass jar, palette index 0 = key colour (8-bit BMP)
PalettePicture moth_sprite();  // 32 x 32 grey moth, the decoy (8-bit BMP)

inline constexpr int SOUND_RATE = 22050;
std::vector<int16_t> catch_sound();  // a bright rising chirp
std::vector<int16_t> miss_sound();   // a soft low thud
std::vector<int16_t> level_sound();  // a rising arpeggio
std::vector<int16_t> over_sound();   // a falling three-note phrase
std::vector<int16_t> click_sound();  // a short tick for menus

// The music: a gentle 8-bar loop in three tracks (tempo, melody, bass and
// chords on two channels).
bool write_meadow_music(const std::string& path);

}  // namespace orva::demo_assets
