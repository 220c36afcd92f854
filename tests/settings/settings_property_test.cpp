// Random sequences of edits, then save and load: the text comes back byte
// for byte and no section reports a failed checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "settings_fixture.h"

namespace orva {
namespace {

using test::SettingsTest;

// Drives the settings text with random input in two ways. The first test makes random edits
// through the normal operations and requires the saved file to load back to the same text with
// good checksums. The second loads random bytes, so it checks only that positions stay inside the
// text and that saving works. Fixed seeds make a failing round repeatable, but one generator runs
// through all the rounds, so the earlier rounds must run too.
std::string random_word(std::mt19937& rng, const char* letters, size_t max_length) {
  const size_t n = 1 + rng() % max_length;
  std::string w;
  const size_t count = std::strlen(letters);
  for (size_t i = 0; i < n; ++i) w += letters[rng() % count];
  return w;
}

// Values: any byte from space up except '[', which would start a section on
// the next load.
std::string random_value(std::mt19937& rng) {
  std::string v;
  const size_t n = rng() % 12;
  for (size_t i = 0; i < n; ++i) {
    // Gives 0x20 to 0xFF, so a value never holds a line break or a 0 byte.
    char c = static_cast<char>(0x20 + rng() % (0x100 - 0x20));
    if (c == '[') c = '(';
    v += c;
  }
  return v;
}

TEST_F(SettingsTest, RandomEditsSurviveSaveAndLoad) {
  std::mt19937 rng(20261218);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    // This name is never written, so each round starts from an empty text and not from the last
    // round's random.cfg.
    ASSERT_EQ(settings_load(s, g.fs, "none.cfg"), SETTINGS_NEW_TEXT);
    for (int step = 0; step < 40; ++step) {
      // One or two letters out of three give 3 + 9 = 12 names, so 40 steps often meet a section or
      // key that already exists.
      const std::string section = random_word(rng, "ABC", 2);
      const std::string key = random_word(rng, "xyz", 2);
      switch (rng() % 9) {
        case 0: settings_add_section(s, section); break;
        case 1: settings_select(s, section); break;
        case 2: settings_put_text(s, key, random_value(rng)); break;
        case 3: settings_add_int(s, key, static_cast<uint32_t>(rng()), static_cast<int32_t>(rng() % 4)); break;
        case 4: settings_add_string(s, key, random_value(rng)); break;
        case 5: settings_delete_key(s, key); break;
        case 6:
          // Runs in about 1 of 36 steps, roughly once a round, so sections have time to fill up.
          if (rng() % 4 == 0) settings_delete_section(s);
          break;
        case 7: {
          // The size is 0 to 7, so empty buffers and cut names are tried too.
          std::vector<uint8_t> buf(rng() % 8);
          settings_next_section(s, buf);
          break;
        }
        case 8: {
          settings_find_key(s, key);
          std::vector<uint8_t> buf(rng() % 8);
          settings_read_line(s, buf);
          break;
        }
      }
    }
    const std::string before = text();
    ASSERT_EQ(settings_save(s, g.fs, "random.cfg"), 1);
    const int32_t expected = before.empty() ? SETTINGS_NEW_TEXT : SETTINGS_LOADED;
    ASSERT_EQ(settings_load(s, g.fs, "random.cfg"), expected);
    EXPECT_EQ(text(), before);
    std::vector<uint8_t> name(16);
    // Stops at the first failed section and leaves it current, so the check after the loop reports
    // it.
    for (int guard = 0; guard < 1000 && settings_section_failed(s) == 0; ++guard) {
      if (settings_next_section(s, name) == 0) break;
    }
    EXPECT_EQ(settings_section_failed(s), 0);
  }
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// Files of random bytes, heavy in the bytes the format gives meaning to:
// loading and every walk stay inside the text, and positions never leave it.
TEST_F(SettingsTest, RandomFilesLoadAndEditWithoutLeavingTheText) {
  std::mt19937 rng(1812);
  // The 0 byte is added as a one-character std::string, because a C string would end at it and add
  // nothing.
  const std::string alphabet = std::string("[]=\"\\\r\n \t0x1Fk-", 16) + std::string(1, '\0') + "\xff";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string file;
    const size_t n = 10 + rng() % 200;
    for (size_t i = 0; i < n; ++i) {
      file += rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
    }
    load_text(file);
    ASSERT_TRUE(s.has_text());
    std::vector<uint8_t> buf(1 + rng() % 12);
    for (int step = 0; step < 30; ++step) {
      switch (rng() % 8) {
        case 0: settings_next_section(s, buf); break;
        case 1: settings_read_line(s, buf); break;
        case 2: settings_read_string(s, buf); break;
        case 3: settings_read_int(s); break;
        case 4: settings_find_key(s, "k"); break;
        case 5: settings_put_text(s, "k", "v"); break;
        case 6: settings_delete_key(s, "k"); break;
        case 7: settings_select(s, std::string(1, static_cast<char>('A' + rng() % 3))); break;
      }
      ASSERT_EQ(s.at(s.end()), 0);
      ASSERT_LE(s.current_section, s.end());
      ASSERT_LE(s.cursor, s.end());
      settings_at_line_end(s);
      settings_section_failed(s);
    }
    ASSERT_EQ(settings_save(s, g.fs, "fuzz.cfg"), 1);
    // The status is not checked: random bytes may hold any mix of headers and checksums.
    settings_load(s, g.fs, "fuzz.cfg");
  }
}

}  // namespace
}  // namespace orva

namespace orva {
namespace {

// The key index is a cache: after every edit, finding any key through it
// gives what walking the section gives (the line's length and the cursor),
// in hand-edited sections too (blank lines, a key written twice, a '[' line
// inside a section, a line without '=') and with values that hold line
// breaks or keys that hold '='.
TEST_F(SettingsTest, FindingAKeyThroughTheIndexMatchesWalkingTheSection) {
  std::mt19937 rng(3001);
  const std::string keys[] = {"x", "y", "xy", "x y", "x=y", "", "z"};
  const std::string values[] = {"1", "a longer value", "", "two\nz=lines", "cr\rx", "x=1"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    load_text("[0x00000000=A]\n  x=1\n\nx=2\r\nplain line\ny =3\n[0x00000000=B]\nxy=4\n\t[inner\nz=5");
    settings_select(s, "A");
    for (int step = 0; step < 40; ++step) {
      const std::string& key = keys[rng() % std::size(keys)];
      const std::string& value = values[rng() % std::size(values)];
      switch (rng() % 8) {
        case 0: settings_put_text(s, key, value); break;
        case 1: settings_add_int(s, key, rng() % 100, 0); break;
        case 2: settings_add_string(s, key, value); break;
        case 3: settings_delete_key(s, key); break;
        case 4: settings_select(s, rng() % 2 ? "A" : "B"); break;
        case 5: settings_add_section(s, rng() % 2 ? "C" : "A"); break;
        case 6: settings_find_key(s, key); break;
        case 7: {
          std::vector<uint8_t> buf(8);
          settings_read_line(s, buf);
          break;
        }
      }
      if (!is_section(s, s.current_section)) continue;
      const int32_t cursor = s.cursor;
      for (const std::string& probe : keys) {
        const int32_t walked = find_key_by_walk(s, probe);
        const int32_t walked_cursor = s.cursor;
        ASSERT_EQ(find_key(s, probe), walked) << "key '" << probe << "' at step " << step;
        ASSERT_EQ(s.cursor, walked_cursor) << "key '" << probe << "' at step " << step;
      }
      s.cursor = cursor;
    }
  }
}

}  // namespace
}  // namespace orva
