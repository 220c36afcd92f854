// The debugging console of `orva --debug`, driven through a pipe as a user
// would type: each case is a session (its commands) and the transcript the
// console answers with.
#include "debug_session.h"

#include <fstream>

#include "asm/assembler.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

// Plays command lists into `orva --debug` and checks what the console prints and how the process
// ends. The table cases share one GameFolder but each start a session of their own, and their
// output must match the transcript exactly, so the start of a run is as fixed as the answers. The
// other tests look only for pieces of the output: one stops at a scripted click, one adds a source
// map and the source so that labels and lines appear. A script, map or source has to be on disk
// before run_session starts the game.
struct Case {
  // Shown through SCOPED_TRACE, so a failing comparison tells which session it belongs to.
  const char* name;
  // All lines of the session go down the pipe as one piece. The word "quit" in here also decides
  // which ending the test expects.
  const char* commands;
  // The whole standard output, not an extract: the banner of the first stop, then for each command
  // the prompt, the echoed command and its answer.
  const char* transcript;
};

// The addresses and values follow from the program in GAME, so a change there shifts these
// transcripts. The run starts at 0xcc with r40 = 5, the call to 0xE4 doubles it to 10 (0x0a), and
// 0xd8 stores that at 0x124, which is the write the watch reports. VM memory is 131372 bytes, that
// is 0x2012c, so 0x2012b is the last valid address: a watch at 0x20128 with its default 4 bytes
// just fits, while 8 bytes would reach 0x2012f and are refused. Refused commands use up no
// breakpoint number.
const Case CASES[] = {
    {"stops before the first event; steps, steps over a call, shows registers",
     "regs\n"
     "next\n"
     "next\n"
     "print r40\n"
     "step\n"
     "print D[40]\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) regs\n"
     "SEG0 00000000   SEG1 00000000   SEG2 00000000   PC   000000cc\n"
     "FP   0001012c   SP   0001012c   DSP  00000000   CW   00000000 (zero, unsigned)\n"
     "event W[80] 72  p1 D[3C] 0  p2 D[38] 0  p3 D[34] 0  result W[8E] 0\n"
     "(orva) next\n"
     "000000d2  call 0xE4\n"
     "(orva) next\n"
     "000000d8  st.d r40, [0x124]\n"
     "(orva) print r40\n"
     "D[40] = 0x0000000a (10, 10)\n"
     "(orva) step\n"
     "000000de  li.w r8e, 0\n"
     "(orva) print D[40]\n"
     "D[40] = 0x0000000a (10, 10)\n"
     "(orva) quit\n"
     "quitting\n"},
    {"steps into a call and off the end of a run into the next event",
     "step 2\n"
     "print PC\n"
     "disas 0xcc 6\n"
     "step 4\n"
     "step\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) step 2\n"
     "000000e4  add.d r40, r40\n"
     "(orva) print PC\n"
     "PC = 0x000000e4 (228)\n"
     "(orva) disas 0xcc 6\n"
     "   000000cc  li.d r40, 5\n"
     "   000000d2  call 0xE4\n"
     "   000000d8  st.d r40, [0x124]\n"
     "   000000de  li.w r8e, 0\n"
     "   000000e2  halt\n"
     "=> 000000e4  add.d r40, r40\n"
     "(orva) step 4\n"
     "000000e2  halt\n"
     "(orva) step\n"
     "event EV_INIT (72) halted with result 0\n"
     "event EV_START (76) p1=0 p2=0 p3=0\n"
     "000000ea  li.d r3c, 0\n"
     "(orva) quit\n"
     "quitting\n"},
    {"breaks on an event, a service and a code address",
     "break event EV_START\n"
     "break service FILL_RECT_FILL\n"
     "break 0x108\n"
     "breaks\n"
     "continue\n"
     "continue\n"
     "print W[88]\n"
     "print r38\n"
     "continue\n"
     "delete 2\n"
     "breaks\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) break event EV_START\n"
     "breakpoint 1: event EV_START (76)\n"
     "(orva) break service FILL_RECT_FILL\n"
     "breakpoint 2: service 49 (FILL_RECT_FILL)\n"
     "(orva) break 0x108\n"
     "breakpoint 3: 00000108  li.w r8e, 0\n"
     "(orva) breaks\n"
     "breakpoint 1: event EV_START (76)\n"
     "breakpoint 2: service 49 (FILL_RECT_FILL)\n"
     "breakpoint 3: code 00000108\n"
     "(orva) continue\n"
     "event EV_START (76) p1=0 p2=0 p3=0\n"
     "000000ea  li.d r3c, 0\n"
     "(orva) continue\n"
     "breakpoint 2: service 49 (FILL_RECT_FILL)\n"
     "00000106  svc SVC_FILL_RECT_FILL\n"
     "(orva) print W[88]\n"
     "W[88] = 0x0027 (39, 39)\n"
     "(orva) print r38\n"
     "D[38] = 0x000000ff (255, 255)\n"
     "(orva) continue\n"
     "breakpoint 3\n"
     "00000108  li.w r8e, 0\n"
     "(orva) delete 2\n"
     "breakpoint 2 deleted\n"
     "(orva) breaks\n"
     "breakpoint 1: event EV_START (76)\n"
     "breakpoint 3: code 00000108\n"
     "(orva) quit\n"
     "quitting\n"},
    {"a watched range stops after the instruction that changes it",
     "watch 0x124\n"
     "continue\n"
     "dump 0x124 8\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) watch 0x124\n"
     "breakpoint 1: write to 00000124..00000127\n"
     "(orva) continue\n"
     "breakpoint 1: write to 00000124..00000127\n"
     "  was 00 00 00 00\n"
     "  now 0a 00 00 00\n"
     "  by 000000d8  st.d r40, [0x124]\n"
     "000000de  li.w r8e, 0\n"
     "(orva) dump 0x124 8\n"
     "00000124  0a 00 00 00 00 00 00 00                          |........|\n"
     "(orva) quit\n"
     "quitting\n"},
    {"the tables: bitmaps and blocks",
     "bitmaps\n"
     "blocks\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) bitmaps\n"
     "bitmap 0 (screen): 1280x1024, logical 1280x1024, orientation 0, clip 0,0-1280,1024\n"
     "table count 1\n"
     "(orva) blocks\n"
     "block 0: VM memory, 131372 bytes\n"
     "0 host blocks in use, table count 1\n"
     "(orva) quit\n"
     "quitting\n"},
    {"mistakes are answered and change nothing",
     "frobnicate\n"
     "print r1000\n"
     "break event EV_NOTHING\n"
     "break service NO_SUCH\n"
     "break\n"
     "watch 0x10 0\n"
     "delete 7\n"
     "step 0\n"
     "dump\n"
     "breaks\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) frobnicate\n"
     "unknown command frobnicate (help lists them)\n"
     "(orva) print r1000\n"
     "no register r1000 (names: SEG0 SEG1 SEG2 PC FP SP DSP CW, rHH, B/W/D/Q/F/G[HH])\n"
     "(orva) break event EV_NOTHING\n"
     "no event EV_NOTHING\n"
     "(orva) break service NO_SUCH\n"
     "no service NO_SUCH\n"
     "(orva) break\n"
     "expected: break event NAME|CODE, break LOCATION [if COND], break service NAME|N\n"
     "(orva) watch 0x10 0\n"
     "expected: watch ADDRESS [LENGTH] (1 to 4096 bytes)\n"
     "(orva) delete 7\n"
     "no breakpoint 7\n"
     "(orva) step 0\n"
     "expected: step [N]\n"
     "(orva) dump\n"
     "expected: dump ADDRESS [LENGTH] or dump BLOCK:OFFSET [LENGTH]\n"
     "(orva) breaks\n"
     "no breakpoints\n"
     "(orva) quit\n"
     "quitting\n"},
    {"numbers that name no event, no service or no VM memory are refused",
     "break event 999\n"
     "break event 58\n"
     "break service 110\n"
     "break service 0xff\n"
     "break 0x2012c\n"
     "break 0xffffffff\n"
     "watch 0x20128 8\n"
     "disas 0x2012c\n"
     "breaks\n"
     "break event 124\n"
     "break service 109\n"
     "watch 0x20128\n"
     "breaks\n"
     "quit\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) break event 999\n"
     "no event 999 (event codes run from 56 to 124 in steps of 4)\n"
     "(orva) break event 58\n"
     "no event 58 (event codes run from 56 to 124 in steps of 4)\n"
     "(orva) break service 110\n"
     "no service 110 (services are numbered 0 to 109)\n"
     "(orva) break service 0xff\n"
     "no service 0xff (services are numbered 0 to 109)\n"
     "(orva) break 0x2012c\n"
     "0002012c is beyond VM memory (00000000..0002012b)\n"
     "(orva) break 0xffffffff\n"
     "ffffffff is beyond VM memory (00000000..0002012b)\n"
     "(orva) watch 0x20128 8\n"
     "00020128..0002012f is beyond VM memory (00000000..0002012b)\n"
     "(orva) disas 0x2012c\n"
     "0002012c is beyond VM memory (00000000..0002012b)\n"
     "(orva) breaks\n"
     "no breakpoints\n"
     "(orva) break event 124\n"
     "breakpoint 1: event EV_QUIT (124)\n"
     "(orva) break service 109\n"
     "breakpoint 2: service 109 (MEM_COMPARE_VM)\n"
     "(orva) watch 0x20128\n"
     "breakpoint 3: write to 00020128..0002012b\n"
     "(orva) breaks\n"
     "breakpoint 1: event EV_QUIT (124)\n"
     "breakpoint 2: service 109 (MEM_COMPARE_VM)\n"
     "breakpoint 3: write to 00020128..0002012b\n"
     "(orva) quit\n"
     "quitting\n"},
    {"the end of the input lets the game run on without the console", "continue\n",
     "event EV_INIT (72) p1=0 p2=0 p3=0\n"
     "000000cc  li.d r40, 5\n"
     "(orva) continue\n"},
};

// Runs each table entry as a separate session. The EXPECT checks let the remaining cases run after
// one has failed.
TEST(DebuggerSessions, TranscriptsOfTableCases) {
  GameFolder game(GAME);
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    // A plain substring search: a new case with "quit" inside some other argument would be taken
    // for one that ends by itself.
    const bool quits = std::string(c.commands).find("quit") != std::string::npos;
    // For a session that quits, 15s is only a ceiling and costs nothing when all goes well. The
    // case without quit never ends by itself, so it uses its 1500ms in full; that time must still
    // be long enough for the transcript to appear.
    const Session s = run_session(game, {c.commands}, {}, 0ms, quits ? 15s : 1500ms);
    // The game's standard error is added to the failure text, as a wrong transcript may have its
    // cause there.
    EXPECT_EQ(s.out, c.transcript) << read_text_file(game.file("stderr.txt"));
    // quit ends the game through its EV_QUIT; without it the game runs on.
    if (quits) {
      EXPECT_EQ(s.status, 0);
    } else {
      // No status means the game was still running when the time was up, which is the wanted
      // result here: losing the console's input must not end the game.
      EXPECT_EQ(s.status, std::nullopt);
    }
  }
}

// Here the event is named without its EV_ prefix, so the short form is covered too.
TEST(DebuggerSessions, InputEventsStopAtTheirEntryWithTheirParameters) {
  GameFolder game(GAME);
  {
    std::FILE* f = std::fopen(game.file("click.script").c_str(), "w");
    // Leaves the test at once if the file could not be opened, so that fputs and fclose never get
    // a null pointer.
    ASSERT_NE(f, nullptr);
    std::fputs("100 click 30 40\n", f);
    // Closing flushes the text, so the game started below finds the complete script.
    std::fclose(f);
  }
  // The click's release is posted just after its press, while the console
  // may already be stopped at the press: the queue is shown a moment later,
  // once the release is surely there.
  const Session s = run_session(game, {"break event KEY_DOWN\ncontinue\nstep\ndump 0x128 4\n", "queue\nquit\n"},
                                {"--script", game.file("click.script")}, 1000ms);
  // p3 packs the point as y * 65536 + x: 40 * 65536 + 30 = 2621470. The second line is the
  // handler's first instruction, not yet executed at this stop.
  EXPECT_NE(s.out.find("event EV_KEY_DOWN (96) p1=1 p2=1 p3=2621470\n"
                       "0000010e  st.d r34, [0x128]\n"),
            std::string::npos)
      << s.out;
  // The single step ran the store of p3 to 0x128. Read as little-endian 16-bit halves, the bytes
  // give x = 0x001e and y = 0x0028.
  EXPECT_NE(s.out.find("00000128  1e 00 28 00"), std::string::npos) << s.out;  // x 30, y 40
  EXPECT_NE(s.out.find("(orva) queue\n"), std::string::npos) << s.out;
  // The release waits in the queue while the console holds the machine at the press. It carries
  // the same point, with p2 = 0 where the press had 1.
  EXPECT_NE(s.out.find("EV_KEY_UP (100) p1=1 p2=0 p3=2621470"), std::string::npos) << s.out;
  EXPECT_EQ(s.status, 0);
}

// With the source map and the source beside the image, addresses are shown
// and taken as labels and lines: break by label and by line, a condition
// that does not hold and one that does, the call chain, running to the
// return, and the source around PC.
TEST(DebuggerSessions, SourceLevelWithTheMap) {
  GameFolder game(GAME);
  // The name given here is the one the console prints and accepts in locations, so it has to agree
  // with the file written below and with "game.zbs:30" in the commands.
  const asm_tool::AssemblyResult assembled = asm_tool::assemble(GAME, "game.zbs");
  ASSERT_TRUE(assembled.ok) << assembled.diagnostics_text();
  // The temporary stream closes at the end of the statement, so the map is completely written
  // before the session begins.
  std::ofstream(game.game() + "/main.zb.map") << assembled.map.text();
  // This must be the same text that was assembled: the map's line numbers refer to it, and `list`
  // prints these lines.
  std::ofstream(game.game() + "/game.zbs") << GAME;

  // Breakpoint 1 stops inside double before the addition; finish then runs to 0xd8, the
  // instruction after the call. By then D[40] is 10, so the condition of breakpoint 2 (== 5) is
  // false and that of breakpoint 3 (== 10) holds at 0xde.
  const Session s = run_session(game, {"break double\n"
                                       "break game.zbs:30 if D[40] == 5\n"
                                       "break on_init+0x12 if D[40]==10\n"
                                       "break nowhere\n"
                                       "continue\n"
                                       "bt\n"
                                       "list\n"
                                       "finish\n"
                                       "continue\n"
                                       "breaks\n"
                                       "quit\n"});
  // Offsets count from the label: on_init is 0xcc, so +0xC is 0xd8 and +0x12 is 0xde. In the call
  // chain, frame 1 shows the call itself (0xd2), not the return address. A condition typed as
  // D[40]==10 is printed with spaces around the operator.
  const char* const expected[] = {
      "event EV_INIT (72) p1=0 p2=0 p3=0\n000000cc  li.d r40, 5  ; on_init (game.zbs:28)\n",
      "breakpoint 1: 000000e4  add.d r40, r40  ; double (game.zbs:34)\n",
      "breakpoint 2: 000000d8  st.d r40, [0x124]  ; on_init+0xC (game.zbs:30) if D[40] == 5\n",
      "breakpoint 3: 000000de  li.w r8e, 0  ; on_init+0x12 (game.zbs:31) if D[40] == 10\n",
      "(orva) break nowhere\nno label nowhere\n",
      "(orva) continue\nbreakpoint 1\n000000e4  add.d r40, r40  ; double (game.zbs:34)\n",
      "(orva) bt\n#0  000000e4  ; double (game.zbs:34)\n#1  000000d2  ; on_init+0x6 (game.zbs:29)\n(orva) list\n",
      "     33  double:\n=>   34      add.d r40, r40\n     35      ret\n",
      "(orva) finish\n000000d8  st.d r40, [0x124]  ; on_init+0xC (game.zbs:30)\n",
      "(orva) continue\nbreakpoint 3\n000000de  li.w r8e, 0  ; on_init+0x12 (game.zbs:31)\n",
      "breakpoint 2: code 000000d8  ; on_init+0xC (game.zbs:30) if D[40] == 5\n",
  };
  // Each piece is searched from the start of the output, so only the lines within one piece are
  // checked for their order.
  for (const char* piece : expected) EXPECT_NE(s.out.find(piece), std::string::npos) << piece << "\n---\n" << s.out;
  EXPECT_EQ(s.status, 0);
}

}  // namespace
}  // namespace orva::test
