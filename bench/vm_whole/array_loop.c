/* The array loop's twin: p[i] += 3 over 4096 words, N passes. */
#include <stdio.h>
#include <stdlib.h>

#define WORDS 4096
static unsigned array[WORDS];

int main(int argc, char** argv) {
  unsigned n = argc > 1 ? (unsigned)strtoul(argv[1], 0, 10) : 1;
  do {
    for (unsigned i = 0; i < WORDS; ++i) array[i] += 3;
    __asm__ volatile("" ::: "memory"); /* every pass reads and writes the array */
  } while (--n);
  printf("%u\n", array[0] & 0xFFFF);
  return 0;
}
