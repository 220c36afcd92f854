// Program images for the tests that run the orva program: every event has
// an entry; the game draws known rectangles on EV_START, logs its start and
// end, and answers EV_CLOSE_REQUEST as the test chooses. Keys: M shows a
// message box, L starts an endless loop of fills into the screen, X executes
// QUIT.
#pragma once

#include <string>

namespace orva::test {

enum class CloseAnswer { Allow, Refuse, Hang, QuitItself };
// Whether the image's EV_QUIT run returns or never ends.
enum class QuitRun { Returns, Hangs };

inline std::string test_game_source(CloseAnswer answer, QuitRun quit_run = QuitRun::Returns) {
  std::string close;
  switch (answer) {
    case CloseAnswer::Allow: close = "    li.w r8e, 1\n    halt\n"; break;
    case CloseAnswer::Refuse: close = "    li.w r8e, 0\n    halt\n"; break;
    case CloseAnswer::Hang: close = "hang:\n    br hang\n"; break;
    case CloseAnswer::QuitItself: close = "    li.d r3c, t_close\n    dlog\n    li.w r8e, 0\n    quit\n"; break;
  }
  return R"(
.version 5, 0
.entry EV_ACTIVATE, idle
.entry EV_SCREEN_RESET, idle
.entry EV_CHAR_KEY_DOWN, on_char_key
.entry EV_CHAR_KEY_UP, idle
.entry EV_INIT, on_init
.entry EV_START, on_start
.entry EV_MINIMIZE, idle
.entry EV_WINDOW_MOVED, idle
.entry EV_CLIENT_SIZE, idle
.entry EV_MOUSE_MOVE, idle
.entry EV_KEY_DOWN, idle
.entry EV_KEY_UP, idle
.entry EV_CHAR, idle
.entry EV_FAST_TICK, idle
.entry EV_SLOW_TICK, idle
.entry EV_MUSIC_END, idle
.entry EV_CLOSE_REQUEST, on_close
.entry EV_QUIT, on_quit

idle:
    li.w r8e, 0
    halt

; M shows a message box and logs once it has been dismissed.
on_char_key:
    cmp.d r3c, 76
    bz fill_forever
    cmp.d r3c, 88
    bnz not_x
    quit
not_x:
    cmp.d r3c, 77
    bnz not_m
    li.d r3c, t_message
    svc SVC_SHOW_MESSAGE
    li.d r3c, t_dismissed
    dlog
not_m:
    li.w r8e, 0
    halt

fill_forever:
    li.d r3c, t_looping
    dlog
fill_again:
    li.d r3c, 0
    li.w r8e, 0
    li.w r8c, 0
    li.w r8a, 299
    li.w r88, 199
    li.d r38, 0x00FFFF
    svc SVC_FILL_RECT_FILL
    br fill_again

on_init:
    li.d r3c, t_init
    dlog
    li.w r8e, 0
    halt

; Red at (10, 10)-(59, 39), green at (100, 50)-(149, 79), blue at
; (200, 100)-(249, 129), corners inclusive.
on_start:
    li.d r3c, 0
    li.w r8e, 10
    li.w r8c, 10
    li.w r8a, 59
    li.w r88, 39
    li.d r38, 0x0000FF
    svc SVC_FILL_RECT_FILL
    li.d r3c, 0
    li.w r8e, 100
    li.w r8c, 50
    li.w r8a, 149
    li.w r88, 79
    li.d r38, 0x00FF00
    svc SVC_FILL_RECT_FILL
    li.d r3c, 0
    li.w r8e, 200
    li.w r8c, 100
    li.w r8a, 249
    li.w r88, 129
    li.d r38, 0xFF0000
    svc SVC_FILL_RECT_FILL
    li.d r3c, t_start
    dlog
    li.w r8e, 0
    halt

on_close:
)" + close +
         R"(
on_quit:
    li.d r3c, t_quit
    dlog
)" + std::string(quit_run == QuitRun::Hangs ? "quit_hang:\n    br quit_hang\n" : "") +
         R"(
    li.w r8e, 0
    halt

t_init:  .asciz "game: init"
t_start: .asciz "game: drawn"
t_close: .asciz "game: closing"
t_quit:  .asciz "game: quit"
t_message: .asciz "Caf\x8E is open"
t_dismissed: .asciz "game: message dismissed"
t_looping: .asciz "game: looping"
)";
}

}  // namespace orva::test
