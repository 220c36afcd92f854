// The orva program run as a child process under resource limits it did not
// choose: whatever the limit, the process goes on, reports what failed and
// ends as the game asks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "../shell/orva_process.h"

namespace orva {
namespace {

using namespace std::chrono_literals;
using test::GameFolder;
using test::OrvaProcess;

// Starts orva with RLIMIT_FSIZE at `bytes` and SIGXFSZ at its default
// action, as a shell's `ulimit -f` leaves them: the child inherits both.
class LimitedFileSize {
 public:
  explicit LimitedFileSize(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    old_handler_ = ::signal(SIGXFSZ, SIG_DFL);
  }
  ~LimitedFileSize() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  LimitedFileSize(const LimitedFileSize&) = delete;
  LimitedFileSize& operator=(const LimitedFileSize&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

// EV_START writes 128 KiB to a new file in one file_write, closes it and
// quits; EV_QUIT logs.
constexpr const char* WRITING_GAME = R"(
.version 5, 0
.entry EV_START, on_start
.entry EV_QUIT, on_quit
.default_entry idle

idle:
    li.w r8e, 0
    halt

on_start:
    li.b ref, 0
    li.d r3c, name
    li.w r8e, 0x8302          ; OPEN_CREATE
    li.b ree, 0
    svc SVC_FILE_OPEN
    li.d r38, data
    li.d r34, 131072
    svc SVC_FILE_WRITE
    svc SVC_FILE_CLOSE
    quit

on_quit:
    li.d r3c, t_quit
    dlog
    li.w r8e, 0
    halt

name:   .asciz "big.dat"
t_quit: .asciz "quit ran"
data:   .space 131072
)";

TEST(ProcessLimits, AWritePastTheFileSizeLimitIsReportedAndTheGameEndsAsItAsks) {
  GameFolder game(WRITING_GAME);
  std::optional<int> status;
  {
    const LimitedFileSize limit(64 * 1024);
    OrvaProcess orva(game, {"--headless"});
    status = orva.wait(30s);
    ASSERT_TRUE(status.has_value()) << orva.stderr_text();
    const std::string err = orva.stderr_text();
    EXPECT_EQ(*status, 0) << err;
    EXPECT_NE(err.find("big.dat: File too large (65536 of 131072 bytes written)"), std::string::npos) << err;
    EXPECT_NE(err.find("quit ran"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace orva
