/* The recursive fibonacci's twin. */
#include <stdio.h>
#include <stdlib.h>

/* Computes fib(n) by double recursion, with noinline keeping real calls, and prints its low 16
   bits. */
__attribute__((noinline)) static unsigned fib(unsigned n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int main(int argc, char** argv) {
  unsigned n = argc > 1 ? (unsigned)strtoul(argv[1], 0, 10) : 1;
  printf("%u\n", fib(n) & 0xFFFF);
  return 0;
}
