// Runs one program image as a whole process would: reads the file, lays it
// out in VM memory and runs EV_INIT once with p1 = N (the workload's size),
// then prints the run's 16-bit result. No host services are attached.
//   vm_whole_runner IMAGE N
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "vm/event_codes.h"
#include "vm/image_loader.h"
#include "vm/machine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vm_whole_runner IMAGE N\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  orva::Machine m;
  if (const orva::LoadStatus s = orva::load_image_bytes(m, bytes); s != orva::LoadStatus::Ok) {
    const char* message = orva::load_status_message(s);
    std::fprintf(stderr, "%s: %s\n", argv[1], message ? message : "cannot load");
    return 1;
  }
  const int32_t n = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
  std::printf("%u\n", static_cast<unsigned>(orva::vm_run_event(m, orva::EV_INIT, n, 0, 0)));
  return 0;
}
