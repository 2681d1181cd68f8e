/* Preloaded into a test process, this stands for a machine whose C library computes the
   elementary functions one unit in the last place away from this one's, and whose rand draws
   another sequence: what lockstep peers on different CPUs meet. Each call forwards to the real
   function and moves its result by one step. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stdlib.h>

#define SKEW1(name)                                                \
  double name(double x) {                                          \
    static double (*real)(double);                                 \
    if (!real) real = (double (*)(double))dlsym(RTLD_NEXT, #name); \
    return nextafter(real(x), INFINITY);                           \
  }
#define SKEW2(name)                                                        \
  double name(double x, double y) {                                        \
    static double (*real)(double, double);                                 \
    if (!real) real = (double (*)(double, double))dlsym(RTLD_NEXT, #name); \
    return nextafter(real(x, y), INFINITY);                                \
  }

SKEW1(sin)
SKEW1(cos)
SKEW1(tan)
SKEW1(asin)
SKEW1(acos)
SKEW1(atan)
SKEW1(exp)
SKEW1(log)
SKEW1(log10)
SKEW1(sinh)
SKEW1(cosh)
SKEW1(tanh)
SKEW2(atan2)
SKEW2(pow)
SKEW2(fmod)

int rand(void) {
  static int (*real)(void);
  if (!real) real = (int (*)(void))dlsym(RTLD_NEXT, "rand");
  return (real() * 7 + 3) & RAND_MAX;
}
