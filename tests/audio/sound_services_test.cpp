// Services 64 to 67 as the image calls them: the registers each form reads
// and writes.
#include <gtest/gtest.h>

#include "audio/audio_system.h"
#include "audio/music_player.h"
#include "audio/sound_player.h"
#include "audio/sound_services.h"
#include "audio_test_files.h"
#include "dispatch/service_numbers.h"
#include "support/runtime_fixture.h"

namespace orva::test {
namespace {

// Each test acts as an image would: it fills the input registers, issues a service number through
// call(), then reads the result register or asks the audio system what is playing. The manual
// driver leaves sound time to pump(), so the tests do not depend on the clock.
class SoundServices : public RuntimeFixture {
 protected:
  SoundServices() {
    AudioOptions o;
    o.driver = AudioDriver::Manual;
    o.soundfont = "";
    start_audio(runtime(), o);
    runtime().files.folders.resource_folder = res.path();
    runtime().files.folders.data_folder = data.path();
    runtime().services.add(sound_service_rows());
  }
  // Runs before res and data are destroyed and before the base class goes, so the audio ends while
  // its runtime and folders still exist.
  ~SoundServices() override { end_audio(runtime()); }

  static Bytes tone(uint32_t frames) { return make_wav(1, 44100, 16, pcm16(std::vector<int16_t>(frames, 1000))); }

  TempFolder res, data;
};

TEST_F(SoundServices, SelectorSixGivesTheLengthOfTheSegmentZeroName) {
  // 176400 bytes of 16-bit stereo are 44100 frames, so 1000 ms, and the service reports 200 ms on
  // top: 1200.
  res.write("Pling.WAV", make_wav(2, 44100, 16, Bytes(176400, 0)));
  put_vm_text(0x1000, "pling");
  regs().set_d(0x3C, 0x1000);
  regs().set_b(0xEF, 6);
  call(SVC_SOUND);
  EXPECT_EQ(regs().d(0x40), 1200u);
  put_vm_text(0x1000, "missing");
  call(SVC_SOUND);
  EXPECT_EQ(regs().d(0x40), 0u);
}

TEST_F(SoundServices, SelectorsZeroToTwoPlayTheFileNamedByTheFarAddress) {
  res.write("pling.wav", tone(10000));
  const uint32_t block = new_block(64);
  // Six bytes take in the terminating zero of the name. The this-> is needed because the local
  // variable hides the fixture's block().
  std::memcpy(this->block(block), "PLING", 6);
  regs().set_d(0x04, block);  // SEG1
  regs().set_d(0x3C, 0);
  regs().set_b(0xEF, 1);
  call(SVC_SOUND);
  EXPECT_TRUE(sound_is_playing(runtime()));
}

TEST_F(SoundServices, SelectorsFromThreePlayMemoryWithTheSignedNoInterruptFlag) {
  const Bytes first = tone(10000), second = tone(100);
  // The first WAV is 44 + 20000 bytes, so from 0x2000 it ends at 0x6E4C, short of the second one
  // at 0x8000.
  std::memcpy(vm(0x2000), first.data(), first.size());
  std::memcpy(vm(0x8000), second.data(), second.size());
  // Selector 3: data at SEG0:D[3C].
  regs().set_b(0xEF, 3);
  regs().set_d(0x3C, 0x2000);
  regs().set_d(0x38, static_cast<uint32_t>(first.size()));
  regs().set_b(0xF0, 0);
  call(SVC_SOUND);
  ASSERT_TRUE(sound_is_playing(runtime()));
  // A flag of 0x80 (negative) is set: the short sound is ignored.
  regs().set_d(0x3C, 0x8000);
  regs().set_d(0x38, static_cast<uint32_t>(second.size()));
  regs().set_b(0xF0, 0x80);
  call(SVC_SOUND);
  // 200 frames outlast the 100-frame tone but not the 10000-frame one, so a sound still playing
  // must be the first.
  runtime().audio.system->pump(200);
  EXPECT_TRUE(sound_is_playing(runtime()));
  // Without the flag the short sound replaces it and soon ends.
  regs().set_b(0xF0, 0);
  call(SVC_SOUND);
  runtime().audio.system->pump(200);
  EXPECT_FALSE(sound_is_playing(runtime()));
}

TEST_F(SoundServices, SelectorsPastSegmentTwoNameNoMemory) {
  const Bytes wav = tone(10000);
  std::memcpy(vm(0x2000), wav.data(), wav.size());
  LogCapture log;
  regs().set_b(0xEF, 7);  // not 6: far (B[EF] - 3 = 4, ...) is no segment
  regs().set_d(0x3C, 0x2000);
  regs().set_d(0x38, static_cast<uint32_t>(wav.size()));
  call(SVC_SOUND);
  EXPECT_FALSE(sound_is_playing(runtime()));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SoundServices, LengthIsCutToTheBlock) {
  const Bytes wav = tone(10000);
  const uint32_t block = new_block(static_cast<uint32_t>(wav.size()));
  std::memcpy(this->block(block), wav.data(), wav.size());
  regs().set_d(0x08, block);  // SEG2
  regs().set_b(0xEF, 5);
  regs().set_d(0x3C, 0);
  // The largest positive signed length, far past the 20044 bytes of the block: without the cut the
  // read would run off its end.
  regs().set_d(0x38, 0x7FFFFFFF);
  call(SVC_SOUND);
  EXPECT_TRUE(sound_is_playing(runtime()));
}

TEST_F(SoundServices, MusicServicesPlayStopAndReport) {
  MidiTrack t;
  t.note(0, 0, 60, 100);
  t.off(480, 0, 60);
  t.end();
  res.write("Music/Song.mid", make_midi(0, 480, {t}));
  put_vm_text(0x1000, "song");
  regs().set_b(0xEF, 0);
  regs().set_d(0x3C, 0x1000);
  call(SVC_PLAY_MUSIC);
  // A value that is neither answer, so the 1 read back must come from the service.
  regs().set_w(0x8E, 7);
  call(SVC_IS_MUSIC_PLAYING);
  EXPECT_EQ(regs().w(0x8E), 1);
  call(SVC_STOP_MUSIC);
  call(SVC_IS_MUSIC_PLAYING);
  EXPECT_EQ(regs().w(0x8E), 0);
}

}  // namespace
}  // namespace orva::test
