// Text the game supplies reaches standard error and the debug log as text:
// control characters are escaped, so that no escape sequence reaches the
// terminal and no embedded line break forges a line of the runtime's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/audio_log.h"
#include "platform/process/log_text.h"
#include "platform/window/headless/headless_platform.h"
#include "shell/message_box.h"
#include "shell/runtime_host.h"
#include "support/runtime_fixture.h"

namespace orva {
namespace {

// A table of inputs with their expected output pins down escape_for_log on its own, then one
// hostile string goes through the message box, the audio log and the debug log. These path tests
// compare the whole output, prefix and line end included, so a path that skips the escaping or
// writes an extra line fails.
struct EscapeCase {
  const char* what;
  std::string text;
  std::string shown;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by it instead of
// dumping the struct's bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.what; }

class EscapeForLog : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeForLog, ShowsControlCharactersAsEscapes) { EXPECT_EQ(escape_for_log(GetParam().text), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeForLog,
    ::testing::Values(EscapeCase{"plain text", "Score: 100 (\"best\") \\ done", "Score: 100 (\"best\") \\ done"},
                      EscapeCase{"line breaks and tabs", "one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
                      EscapeCase{"a forged line", "ok\norva: message: forged", "ok\\norva: message: forged"},
                      EscapeCase{"terminal escape sequences", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
                      EscapeCase{"a zero byte and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                      EscapeCase{"UTF-8 letters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2",
                                 "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
                      EscapeCase{"C1 controls in UTF-8",
                                 "\xc2\x9b"
                                 "31m \xc2\x85",
                                 "\\u009b31m \\u0085"},
                      EscapeCase{"bytes that are not UTF-8", "\x9b\xff \xc0\xaf \xed\xa0\x80 \xe2\x82",
                                 "\\x9b\\xff \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"}));

// Each path that writes game text: one line each, escaped.
class LogPaths : public test::RuntimeFixture {
 protected:
  // Holds both a line break and a terminal sequence; SHOWN is its escaped form and must change
  // with it.
  static constexpr const char* HOSTILE = "line\norva: forged\x1b[31m";
  static constexpr const char* SHOWN = "line\\norva: forged\\x1b[31m";
};

TEST_F(LogPaths, MessagesOnStandardErrorAreOneEscapedLine) {
  HeadlessPlatform headless(640, 480);
  testing::internal::CaptureStderr();
  headless.show_message_box(HOSTILE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("orva: message: ") + SHOWN + "\n");

  testing::internal::CaptureStderr();
  audio_log(std::string("sound ") + HOSTILE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("orva: sound ") + SHOWN + "\n");
}

TEST_F(LogPaths, DebugLogLinesAreEscaped) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  RuntimeHost host(runtime());
  host.set_debug_log(log);
  host.debug_log(HOSTILE);
  // Empty text still makes a line, hence the second "\n" expected below.
  host.debug_log("");
  // A stream must be repositioned between writing and reading.
  std::rewind(log);
  std::string written(256, '\0');
  // Cuts the buffer to the bytes read, so padding zeros don't spoil the comparison.
  written.resize(std::fread(written.data(), 1, written.size(), log));
  std::fclose(log);
  EXPECT_EQ(written, std::string(SHOWN) + "\n\n");
}

}  // namespace
}  // namespace orva
