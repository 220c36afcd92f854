/* The least an idle game loop can cost: a 5 ms periodic timer on the main
 * thread that wakes a second thread every 16 ticks, as the runtime's tick
 * wakes the VM thread for its fast tick. Runs until killed. */
#include <pthread.h>
#include <time.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t woken = PTHREAD_COND_INITIALIZER;
static unsigned long wakeups;

static void* second_thread(void* arg) {
  (void)arg;
  unsigned long seen = 0;
  pthread_mutex_lock(&lock);
  for (;;) {
    while (wakeups == seen) pthread_cond_wait(&woken, &lock);
    seen = wakeups;
  }
  return 0;
}

int main(void) {
  pthread_t t;
  pthread_create(&t, 0, second_thread, 0);
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (unsigned long tick = 1;; ++tick) {
    next.tv_nsec += 5000000;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      next.tv_sec += 1;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, 0);
    if (tick % 16 == 0) {
      pthread_mutex_lock(&lock);
      ++wakeups;
      pthread_cond_signal(&woken);
      pthread_mutex_unlock(&lock);
    }
  }
}
