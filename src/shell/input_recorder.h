// Input recording: everything the player does (keys, text, buttons, pointer
// moves, wheel steps, window resizes, full screen, the close button and the
// Quit command) written with its time as the steps of a script, so that
// `orva --script FILE` plays the same run again. `orva --record FILE` uses it.
//
// The recorder sits between the platform and the shell: it is the platform's
// event sink and the main loop's client, passes everything on unchanged and
// writes a line for what came from the player. Window changes the game makes
// itself are not the player's: a recorded full-screen step sets the state
// (`fullscreen on`) rather than toggling it, so that a switch the game also
// makes on replay is not undone, and the size changes of a full-screen switch
// are left to the switch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/platform.h"

namespace orva {

class InputRecorder final : public PlatformEventSink, public MainLoopClient {
 public:
  // Writes to `out` (flushed after every line); `now_ms` is the runtime clock
  // the script player also counts by; `platform` is asked for the view size
  // and the full-screen state when the window changes. A line the file does
  // not take is said once on standard error, naming `path`, and the
  // recording stops there.
  InputRecorder(std::FILE* out, std::function<uint32_t()> now_ms, Platform& platform, PlatformEventSink& sink,
                MainLoopClient& client, std::string path = "the recording");

  // The platform's sink.
  RuntimeCommand input(const InputEvent& event) override;
  void window(WindowNotice notice) override;

  // The main loop's client.
  void tick() override;
  void paint(const PixelRect& rect) override { client_.paint(rect); }
  void quit_request() override;

  // Writes what is still held back (a key press waiting for its text, a
  // size change waiting to be told from a full-screen switch).
  void flush();
  // At the run's end: flushes, then closes the file, a failure said as for a
  // line.
  void close();
  // Whether a line or the close failed.
  bool failed() const { return failed_; }

 private:
  void line(uint32_t at_ms, const std::string& step);
  // Writes `text` to the file, or says once why it cannot.
  void put(const std::string& text);
  void fail(int error);
  void press_done(const std::string* text);
  static std::string key_with_modifiers(int key_code, KeyModifiers modifiers);

  std::FILE* out_;
  std::string path_;
  bool failed_ = false;
  std::function<uint32_t()> now_ms_;
  Platform& platform_;
  PlatformEventSink& sink_;
  MainLoopClient& client_;

  // A key press is written once it is known whether the text that follows
  // is the one its key types by itself.
  struct Press {
    uint32_t at_ms;
    InputEvent event;
  };
  std::optional<Press> press_;
  // A size change is written on the next tick unless a full-screen switch
  // turns out to have caused it.
  std::optional<uint32_t> resize_at_;
  ViewSize size_;
  // The Quit command of a key the recording already holds (Ctrl+Q).
  bool quit_from_key_ = false;
};

}  // namespace orva
