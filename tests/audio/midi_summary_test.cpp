// Reading a Standard MIDI File for its per-channel lengths and its tempo,
// and refusing malformed or absurd files.
#include <gtest/gtest.h>

#include "audio/midi_file.h"
#include "audio/music_synth.h"
#include "audio/tempo_map.h"
#include "audio_test_files.h"

namespace orva::test {
namespace {

std::optional<MidiSummary> summary(const Bytes& b, std::string* error = nullptr) {
  return read_midi_summary(b.data(), b.size(), error);
}

TEST(MidiSummary, EachChannelIsItsOwnTrackEndingAtItsLastEvent) {
  // One file track holds channels 0 and 3; a second holds channel 9.
  MidiTrack t1, t2;
  t1.note(0, 0, 60, 100);
  t1.note(0, 3, 64, 100);
  t1.off(960, 0, 60);  // channel 0 ends at beat 2
  t1.off(960, 3, 64);  // channel 3 at beat 4
  t1.end(4800);        // the end of the file track does not lengthen them
  t2.note(240, 9, 36, 100);
  t2.note(240, 9, 36, 0);  // a note-on of velocity 0 releases: beat 1
  t2.end();
  const auto s = summary(make_midi(1, 480, {t1, t2}));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->division, 480);
  EXPECT_EQ(s->track_beats, (std::vector<double>{2.0, 4.0, 1.0}));
  EXPECT_DOUBLE_EQ(longest_track_beats(*s), 4.0);
}

TEST(MidiSummary, RunningStatusAndAnUnreleasedNote) {
  MidiTrack t;
  t.note(0, 2, 60, 100);
  // Running status: two more note-ons on channel 2, without status bytes.
  t.bytes.insert(t.bytes.end(), {0x60, 62, 100, 0x60, 62, 0});
  t.end(960);  // note 60 is never released: it lasts to the track's end
  const auto s = summary(make_midi(0, 96, {t}));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->track_beats, (std::vector<double>{12.0}));
}

TEST(MidiSummary, FileWithoutChannelEventsHasNoTracks) {
  MidiTrack t;
  t.tempo(0, 400000);
  t.end(10000);
  const auto s = summary(make_midi(1, 480, {t}));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->track_beats.empty());
  EXPECT_DOUBLE_EQ(longest_track_beats(*s), 0.0);
}

TEST(TempoMapTest, TempoChangesTurnTimeIntoBeats) {
  // 1 s a beat for 2 beats, then 0.25 s a beat.
  const TempoMap map(480, {{0, 1000000}, {960, 250000}});
  EXPECT_DOUBLE_EQ(map.beats_at_seconds(1.0), 1.0);
  EXPECT_DOUBLE_EQ(map.beats_at_seconds(2.0), 2.0);
  EXPECT_DOUBLE_EQ(map.beats_at_seconds(2.5), 4.0);
  EXPECT_DOUBLE_EQ(map.seconds_at_tick(480 * 6), 3.0);
}

struct RefusedCase {
  const char* what;
  Bytes bytes;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

Bytes one_note() {
  MidiTrack t;
  t.note(0, 0, 60, 100);
  t.off(480, 0, 60);
  t.end();
  return make_midi(0, 480, {t});
}
Bytes track_of(std::initializer_list<uint8_t> events, uint16_t division = 480) {
  MidiTrack t;
  t.bytes = events;
  return make_midi(0, division, {t});
}
Bytes with(Bytes b, size_t at, std::initializer_list<uint8_t> v) {
  for (uint8_t x : v) b[at++] = x;
  return b;
}
Bytes cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

class RefusedMidi : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMidi, IsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(summary(GetParam().bytes, &error)) << GetParam().what;
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMidi,
    ::testing::Values(RefusedCase{"empty", {}}, RefusedCase{"MThd alone", {'M', 'T', 'h', 'd'}},
                      RefusedCase{"not MThd", with(one_note(), 0, {'R', 'I', 'F', 'F'})},
                      RefusedCase{"header length below 6", with(one_note(), 4, {0, 0, 0, 5})},
                      RefusedCase{"header length beyond the file", with(one_note(), 4, {0x7F, 0xFF, 0xFF, 0xFF})},
                      RefusedCase{"format 3", with(one_note(), 8, {0, 3})},
                      RefusedCase{"more tracks announced than present", with(one_note(), 10, {0, 2})},
                      RefusedCase{"division 0", with(one_note(), 12, {0, 0})},
                      RefusedCase{"time-code division", with(one_note(), 12, {0xE7, 0x28})},
                      RefusedCase{"track length beyond the file", with(one_note(), 18, {0xFF, 0xFF, 0xFF, 0xF0})},
                      RefusedCase{"track cut inside an event", cut(with(one_note(), 18, {0, 0, 0, 5}), 27)},
                      RefusedCase{"data byte without a status", track_of({0x00, 0x40, 0x40})},
                      RefusedCase{"delta of five bytes", track_of({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})},
                      RefusedCase{"system message", track_of({0x00, 0xF2, 0x00, 0x00})},
                      RefusedCase{"sysex longer than the track", track_of({0x00, 0xF0, 0x7F, 0x01})},
                      RefusedCase{"meta longer than the track", track_of({0x00, 0xFF, 0x01, 0x40, 'a'})},
                      RefusedCase{"tempo of 0", track_of({0x00, 0xFF, 0x51, 0x03, 0, 0, 0})},
                      RefusedCase{"tempo of 2 bytes", track_of({0x00, 0xFF, 0x51, 0x02, 1, 0})},
                      // 2^28 - 1 ticks at 480 a beat and 120 a minute: about 78 hours.
                      RefusedCase{"absurdly long", track_of({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})}),
    [](const auto& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// The synthesiser's player is the judge of what plays: the reader takes
// exactly the files the player takes, including real files' defects, and
// refuses those it cannot read (which would otherwise count as playing while
// nothing is heard).
struct JudgedCase {
  const char* what;
  Bytes bytes;
  bool plays;
};

Bytes chunk(const char* id, const Bytes& body, uint32_t declared) {
  Bytes b;
  put_id(b, id);
  put_be(b, declared, 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes header(uint32_t length, uint16_t tracks) {
  Bytes b;
  put_id(b, "MThd");
  put_be(b, length, 4);
  put_be(b, 1, 2);
  put_be(b, tracks, 2);
  put_be(b, 480, 2);
  for (uint32_t i = 6; i < length; ++i) b.push_back(0);
  return b;
}
Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
// Note 60 on channel 0 for one beat, then the end of the track.
const Bytes NOTE = {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
Bytes note_then(std::initializer_list<uint8_t> more) {
  Bytes b(NOTE.begin(), NOTE.end() - 4);
  b.insert(b.end(), more);
  b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
  return b;
}

Bytes one_track(const Bytes& events) {
  return joined({header(6, 1), chunk("MTrk", events, static_cast<uint32_t>(events.size()))});
}

TEST(MidiSummary, TakesTheFilesTheSynthesiserPlaysAndNoOthers) {
  const Bytes note_track = chunk("MTrk", NOTE, static_cast<uint32_t>(NOTE.size()));
  Bytes no_end(NOTE.begin(), NOTE.end() - 4);
  const Bytes many_tracks = joined({header(6, 256), note_track});
  const JudgedCase cases[] = {
      {"one note", joined({header(6, 1), note_track}), true},
      {"last track's length past the end of the file", joined({header(6, 1), chunk("MTrk", NOTE, 1000)}), true},
      {"last track past the end without its end-of-track", joined({header(6, 1), chunk("MTrk", no_end, 1000)}), false},
      {"first track past the end of the file", joined({header(6, 2), chunk("MTrk", NOTE, 1000), note_track}), false},
      {"track shorter than its events", joined({header(6, 1), chunk("MTrk", NOTE, 5)}), true},
      {"header of length 10", joined({header(10, 1), note_track}), false},
      {"256 tracks announced", many_tracks, false},
      {"chunk other than a track first", joined({header(6, 1), chunk("XFIH", {1, 2, 3, 4}, 4), note_track}), false},
      {"chunk other than a track after the last", joined({header(6, 1), note_track, chunk("XFIH", {1, 2}, 2)}), true},
      {"sysex", one_track(note_then({0x00, 0xF0, 0x02, 0x7E, 0xF7})), true},
      {"sysex escape", one_track(note_then({0x00, 0xF7, 0x01, 0x42})), false},
      {"data byte above 127", one_track(note_then({0x00, 0x90, 0xC0, 100})), true},
      {"running status through a meta event",
       one_track(note_then({0x00, 0xFF, 0x01, 0x01, 'a', 0x00, 0x01, 0x01, 'b'})), true},
      {"end-of-track with data", one_track(note_then({0x00, 0xFF, 0x2F, 0x01, 0x00})), false},
      {"time signature of 3 bytes", one_track(note_then({0x00, 0xFF, 0x58, 0x03, 4, 2, 24})), false},
      {"key signature of 3 bytes", one_track(note_then({0x00, 0xFF, 0x59, 0x03, 0, 0, 0})), false},
  };
  std::unique_ptr<MusicSynth> synth = MusicSynth::create(44100, "", nullptr);
  ASSERT_TRUE(synth);
  float preroll[2 * MusicSynth::BLOCK_FRAMES];
  for (const JudgedCase& c : cases) {
    std::string error;
    EXPECT_EQ(summary(c.bytes, &error).has_value(), c.plays) << c.what << ": " << error;
    EXPECT_EQ(synth->start(c.bytes, preroll, MusicSynth::BLOCK_FRAMES), c.plays) << c.what;
    synth->stop();
  }
}

// The length limit counts the channel events: an end-of-track event five
// hours after a one-second tune neither refuses the file nor lengthens it.
TEST(MidiSummary, ALateEndOfTrackIsNotPartOfThePiece) {
  MidiTrack t;
  t.note(0, 0, 60, 100);
  t.off(480, 0, 60);
  t.end(5 * 3600 * 960);  // 960 ticks a second at 480 a beat and 120 a minute
  const auto s = summary(make_midi(0, 480, {t}));
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(longest_track_beats(*s), 1.0);
}

}  // namespace
}  // namespace orva::test

namespace orva::test {
namespace {

// Every prefix of a valid file, and the file with each byte inverted in
// turn, is read without reaching outside the bytes given (the sanitizers
// watch); a cut file is refused.
TEST(MidiSummary, EveryCutAndEveryFlippedByteIsSafe) {
  MidiTrack t;
  t.tempo(0, 500000);
  t.note(0, 0, 60, 100);
  t.bytes.insert(t.bytes.end(), {0x10, 0xF0, 0x03, 0x7E, 0x7F, 0xF7});  // sysex
  t.off(480, 0, 60);
  t.end();
  const Bytes whole = make_midi(0, 480, {t});
  for (size_t n = 0; n < whole.size(); ++n) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    // The track's announced length always reaches past a cut.
    EXPECT_FALSE(read_midi_summary(cut.data(), cut.size(), nullptr)) << "cut at " << n;
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    Bytes b = whole;
    b[i] ^= 0xFF;
    (void)read_midi_summary(b.data(), b.size(), nullptr);
  }
}

}  // namespace
}  // namespace orva::test
