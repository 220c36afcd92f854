/*
 * Reads the first 12 bytes of the file and compares the size they declare with the size the file
 * system reports, so a wrong or truncated file is refused without parsing its contents.
 * soundfont_file_problem owns the descriptor and closes it once, whichever way header_problem
 * returns.
 */
#include "audio/soundfont_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"

namespace orva {

namespace {

constexpr size_t RIFF_HEADER_BYTES = 12;  // "RIFF", the size of what follows, the form

std::string header_problem(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "cannot read the SoundFont " + path + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return path + " is not a SoundFont (not a regular file)";
  unsigned char header[RIFF_HEADER_BYTES];
  size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::read(fd, header + got, sizeof header - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read the SoundFont " + path + ": " + std::strerror(errno);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof header || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0)
    return path + " is not a SoundFont (no RIFF sfbk header)";
  // The size field leaves out the 8 bytes of "RIFF" and itself: 92 declares a file of 100 bytes.
  // The sum is 64-bit, so a field near the 32-bit limit cannot wrap to a small number.
  const uint64_t declared = uint64_t{read_le32(header + 4)} + 8;
  if (declared > static_cast<uint64_t>(st.st_size))
    return "the SoundFont " + path + " is cut short (" + std::to_string(st.st_size) + " of " +
           std::to_string(declared) + " bytes)";
  return {};
}

}  // namespace

std::string soundfont_file_problem(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; header_problem then refuses
  // it as not regular.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot open the SoundFont " + path + ": " + std::strerror(errno);
  std::string problem = header_problem(fd, path);
  ::close(fd);
  return problem;
}

}  // namespace orva
