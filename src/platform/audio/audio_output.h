// Where the mixed sound goes. An AudioOutput pulls interleaved stereo float
// frames from an AudioSource at a fixed rate: the SDL device pulls from its
// audio thread, the clock output pulls in real time from a small pump thread
// and throws the frames away (so that music time still passes without a
// sound card), the manual output pulls only when asked (offline rendering),
// and the recording output passes everything on to another output while
// writing it to a WAV file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orva {

inline constexpr uint32_t AUDIO_CHANNELS = 2;

// The mixer, as seen by an output. render() fills `frames` stereo frames
// (2 x frames floats) and may be called from any single thread at a time.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void render(float* out, uint32_t frames) = 0;
  // True while render() would only write silence and change nothing (no
  // sound, no music): an output nobody hears may then stop pulling until
  // the source calls the function given to set_wake().
  virtual bool idle() { return false; }
  // `wake` is called each time something starts to play (from the thread
  // that starts it, never while render() runs); empty: nobody to wake.
  virtual void set_wake(std::function<void()> wake) { (void)wake; }
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Begins pulling from `source`, which must outlive stop(). Returns false
  // when the output cannot run (the device could not be opened).
  virtual bool start(AudioSource& source) = 0;
  // Stops pulling; after it returns, render() is no longer called.
  virtual void stop() = 0;
  virtual uint32_t sample_rate() const = 0;
  // Offline rendering: pulls `frames` frames now (the manual output and a
  // recording over it; the others ignore it).
  virtual void pump(uint32_t /*frames*/) {}
  // Waits until everything pulled so far has reached its destination (the
  // recording's file); returns at once for the others.
  virtual void drain() {}
  // False for an output that pulls only when asked: one that may wait
  // inside render() without being heard to stutter.
  virtual bool realtime() const { return true; }
  // Why start() failed, for the log.
  virtual std::string error() const { return {}; }
  // Frees what the output's library keeps for the calling thread (an error
  // text): for a thread of the caller's own that called start(), before it
  // ends. Never on the main thread.
  virtual void release_thread_state() {}
};

enum class AudioOutputVariant {
  // The default SDL audio device, 32-bit float stereo at the rate (SDL
  // converts to whatever the hardware wants). start() fails when SDL's audio
  // cannot be initialised or no device can be opened.
  sdl,
  // Silence paced by the monotonic clock; while its source is idle it sleeps
  // until woken.
  clock,
  // Pulls only through pump().
  manual,
};

// The audio service's one factory: an output of `variant` at `rate` frames a
// second.
std::unique_ptr<AudioOutput> make_audio_output(AudioOutputVariant variant, uint32_t rate);

// Passes every frame to `inner` and writes it to `path` as a 16-bit stereo
// PCM WAV file, completed when the output stops. Returns nullptr (and sets
// `error`) when the file cannot be created.
std::unique_ptr<AudioOutput> make_recording_audio_output(std::unique_ptr<AudioOutput> inner, const std::string& path,
                                                         std::string* error);

}  // namespace orva
