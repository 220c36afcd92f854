// FluidSynth loads SoundFont samples on OpenMP worker threads, whose
// synchronisation ThreadSanitizer cannot see (libgomp is not instrumented):
// its allocations from those threads are not ours to check.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
