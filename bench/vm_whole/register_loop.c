/* The register loop's twin: a += b; c ^= a; N times. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  unsigned n = argc > 1 ? (unsigned)strtoul(argv[1], 0, 10) : 1;
  unsigned a = 1, b = 3, c = 0;
  do {
    a += b;
    c ^= a;
    __asm__ volatile("" : "+r"(a), "+r"(c)); /* one step per iteration, as the loop reads */
  } while (--n);
  printf("%u\n", c & 0xFFFF);
  return 0;
}
