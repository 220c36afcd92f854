// demo-assets OUTPUT_FOLDER: writes the demo game's pictures, sounds and music
// into the game folder, in the subfolders the game's path flags name:
//   IMAGES/meadow.jpg  IMAGES/firefly.bmp  IMAGES/moth.bmp  UI/jar.bmp
//   catch.wav miss.wav level.wav over.wav click.wav  Music/meadow.mid
#include <cstdio>
#include <string>

#include "demo_art.h"

int main(int argc, char** argv) {
  using namespace orva::demo_assets;
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo-assets OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  bool ok = make_folders(out + "IMAGES") && make_folders(out + "UI") && make_folders(out + "Music");
  ok = ok && write_jpeg(out + "IMAGES/meadow.jpg", meadow_background(), 88);
  ok = ok && write_bmp24(out + "IMAGES/firefly.bmp", firefly_sprite());
  ok = ok && write_bmp8(out + "IMAGES/moth.bmp", moth_sprite());
  ok = ok && write_bmp8(out + "UI/jar.bmp", jar_icon());
  ok = ok && write_wav(out + "catch.wav", SOUND_RATE, catch_sound());
  ok = ok && write_wav(out + "miss.wav", SOUND_RATE, miss_sound());
  ok = ok && write_wav(out + "level.wav", SOUND_RATE, level_sound());
  ok = ok && write_wav(out + "over.wav", SOUND_RATE, over_sound());
  ok = ok && write_wav(out + "click.wav", SOUND_RATE, click_sound());
  ok = ok && write_meadow_music(out + "Music/meadow.mid");
  if (!ok) {
    std::fprintf(stderr, "demo-assets: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
