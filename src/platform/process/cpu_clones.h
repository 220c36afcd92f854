// Functions built twice, for AVX2 and for any x86-64, with the version chosen
// once at load time through an ifunc resolver. Under ThreadSanitizer the
// resolver runs during relocation, before the sanitizer's runtime is up, and
// crashes the process before main: such builds get the plain version only.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define ORVA_NO_CPU_CLONES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVA_NO_CPU_CLONES 1
#endif
#endif

#ifdef ORVA_NO_CPU_CLONES
#define ORVA_AVX2_CLONES
#else
#define ORVA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
