// The deterministic functions against the C library's long double forms: within 2 ulp for
// doubles, within 1 ulp for floats, with the C standard's answers at the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "services/MathsDeterministic.h"

namespace dm = yarvo::services::dm;

namespace {

// Distance in units in the last place of `expected` (rounded to double).
double UlpError(double actual, long double expected) {
  double rounded = static_cast<double>(expected);
  // A result equal to the correctly rounded reference counts as no error, although the long double
  // value may lie up to half an ulp away.
  if (actual == rounded) return 0.0;
  // An infinite reference has no spacing to measure by, as inf - inf is NaN, so it is settled
  // before the division. A finite result gets 1e9, far over the limits used below.
  if (std::isinf(rounded)) return std::isinf(actual) ? 0.0 : 1e9;
  // The unit is the gap to the next larger magnitude. For an expected 1.0 that is 2^-52, so a
  // result of 1 + 2^-51 counts as 2 ulp.
  double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
  if (rounded == 0.0) ulp = std::numeric_limits<double>::denorm_min();
  // The difference is taken in long double, so that the part of the reference lost in rounding to
  // double still counts where long double is wider.
  return static_cast<double>(std::fabs(static_cast<long double>(actual) - expected) / ulp);
}

double UlpErrorFloat(float actual, double expected) {
  float rounded = static_cast<float>(expected);
  if (actual == rounded) return 0.0;
  float ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
  return std::fabs(static_cast<double>(actual) - expected) / ulp;
}

// One row ties a function's double and float forms to a shared reference. Both forms are sampled
// from the same range, so low and high must suit float as well as double.
struct st_Function {
  char const* name;
  double (*ours)(double);
  long double (*reference)(long double);
  float (*oursFloat)(float);
  double low, high;
};

// Plain functions with a single signature give the table an address to hold. The parameter type,
// double here and float in the F forms, selects the form of the function under test.
double Sin(double x) { return dm::Sin(x); }
double Cos(double x) { return dm::Cos(x); }
double Tan(double x) { return dm::Tan(x); }
double ASin(double x) { return dm::ASin(x); }
double ACos(double x) { return dm::ACos(x); }
double ATan(double x) { return dm::ATan(x); }
double Exp(double x) { return dm::Exp(x); }
double Log(double x) { return dm::Log(x); }
float SinF(float x) { return dm::Sin(x); }
float CosF(float x) { return dm::Cos(x); }
float TanF(float x) { return dm::Tan(x); }
float ASinF(float x) { return dm::ASin(x); }
float ACosF(float x) { return dm::ACos(x); }
float ATanF(float x) { return dm::ATan(x); }
float ExpF(float x) { return dm::Exp(x); }
float LogF(float x) { return dm::Log(x); }
long double RefSin(long double x) { return sinl(x); }
long double RefCos(long double x) { return cosl(x); }
long double RefTan(long double x) { return tanl(x); }
long double RefASin(long double x) { return asinl(x); }
long double RefACos(long double x) { return acosl(x); }
long double RefATan(long double x) { return atanl(x); }
long double RefExp(long double x) { return expl(x); }
long double RefLog(long double x) { return logl(x); }

// The ranges keep the references finite and inside each function's domain. Exp stops at 80 because
// e^80 is about 5.5e34, still below the largest float of about 3.4e38, and e^-80 is still a normal
// float.
st_Function const kFunctions[] = {
    {"Sin", Sin, RefSin, SinF, -100.0, 100.0},   {"Sin (large)", Sin, RefSin, SinF, -1e7, 1e7},
    {"Cos", Cos, RefCos, CosF, -100.0, 100.0},   {"Tan", Tan, RefTan, TanF, -10.0, 10.0},
    {"ASin", ASin, RefASin, ASinF, -1.0, 1.0},   {"ACos", ACos, RefACos, ACosF, -1.0, 1.0},
    {"ATan", ATan, RefATan, ATanF, -50.0, 50.0}, {"Exp", Exp, RefExp, ExpF, -80.0, 80.0},
    {"Log", Log, RefLog, LogF, 1e-6, 1e6},
};

}  // namespace

TEST(DeterministicMaths, DoublesWithinTwoUlpFloatsWithinOne) {
  // The fixed seed repeats the same inputs on each run with the same library. The rows share one
  // generator, so a row added in the middle changes the inputs of the rows after it.
  std::mt19937_64 random(12345);
  for (st_Function const& f : kFunctions) {
    std::uniform_real_distribution<double> range(f.low, f.high);
    double worst = 0.0, worstFloat = 0.0;
    double worstAt = 0.0;
    for (int i = 0; i < 100000; ++i) {
      double x = range(random);
      double error = UlpError(f.ours(x), f.reference(x));
      if (error > worst) worst = error, worstAt = x;
      float xf = static_cast<float>(x);
      // The reference is evaluated at xf, not at x; otherwise the rounding of the input to float
      // would be counted as an error of the function.
      double errorFloat = UlpErrorFloat(
          f.oursFloat(xf), static_cast<double>(f.reference(static_cast<long double>(xf))));
      worstFloat = std::max(worstFloat, errorFloat);
    }
    // The limits are checked once per row, so a bad function gives one message with its worst
    // input and not thousands.
    EXPECT_LE(worst, 2.0) << f.name << " at " << worstAt;
    EXPECT_LE(worstFloat, 1.0) << f.name;
  }
}

TEST(DeterministicMaths, TwoArgumentFunctionsWithinTwoUlp) {
  std::mt19937_64 random(777);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  // These bounds keep powers between about 1e-60 and 1e60, well away from overflow and subnormal
  // results, where an error in ulps would mean something else.
  std::uniform_real_distribution<double> base(0.01, 100.0), exponent(-30.0, 30.0);
  double worstAtan2 = 0.0, worstPow = 0.0;
  for (int i = 0; i < 100000; ++i) {
    double y = coordinate(random), x = coordinate(random);
    worstAtan2 = std::max(worstAtan2, UlpError(dm::ATan2(y, x), atan2l(y, x)));
    double b = base(random), e = exponent(random);
    worstPow = std::max(worstPow, UlpError(dm::Pow(b, e), powl(b, e)));
    double r = dm::Fmod(x * 1e5, y);
    EXPECT_EQ(r, std::fmod(x * 1e5, y));  // the remainder is exact, so it must match exactly
  }
  EXPECT_LE(worstAtan2, 2.0);
  EXPECT_LE(worstPow, 2.0);
}

// Near 1e22 neighbouring doubles are 2^21 apart, many whole periods, so a reduction with a rounded
// pi would lose the angle entirely. The input scaled by 2^797 is a known hard case: it lies
// extremely close to a multiple of pi/2, and the reduction cancels nearly all leading digits.
TEST(DeterministicMaths, HugeArgumentsAreReducedExactly) {
  double const inputs[] = {1e22, -1e22, 1e300, 0x1p1000, 6381956970095103.0 * 0x1p797, 123456789.0};
  for (double x : inputs) {
    EXPECT_LE(UlpError(dm::Sin(x), sinl(x)), 2.0) << x;
    EXPECT_LE(UlpError(dm::Cos(x), cosl(x)), 2.0) << x;
  }
}

TEST(DeterministicMaths, SpecialValues) {
  double const inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(dm::Sin(inf)));
  EXPECT_TRUE(std::isnan(dm::ASin(1.5)));
  EXPECT_TRUE(std::isnan(dm::Log(-1.0)));
  EXPECT_EQ(dm::Log(0.0), -inf);
  EXPECT_EQ(dm::Log(1.0), 0.0);
  EXPECT_EQ(dm::Exp(0.0), 1.0);
  // The largest double is reached near e^709.8, so 1000 overflows to infinity, and -1000
  // underflows to zero.
  EXPECT_EQ(dm::Exp(1000.0), inf);
  EXPECT_EQ(dm::Exp(-1000.0), 0.0);
  // The sign of a zero x counts: with y = +0, both -1.0 and -0.0 put the angle at pi, where a
  // positive x would give 0.
  EXPECT_EQ(dm::ATan2(0.0, -1.0), dm::ATan2(0.0, -0.0));
  EXPECT_DOUBLE_EQ(dm::ATan2(1.0, 0.0), M_PI / 2);
  EXPECT_DOUBLE_EQ(dm::ATan2(-1.0, -inf), -M_PI);
  EXPECT_EQ(dm::Pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(dm::Pow(3.0, 2.0), 9.0);
  // A negative base has a real power only for an integral exponent: -2 cubed is -8, while -2 to
  // the 0.5 is NaN.
  EXPECT_EQ(dm::Pow(-2.0, 3.0), -8.0);
  EXPECT_TRUE(std::isnan(dm::Pow(-2.0, 0.5)));
  EXPECT_EQ(dm::Pow(0.0, -1.0), inf);
  // An odd integral exponent keeps the sign of a negative zero, so the pole is at -inf.
  EXPECT_EQ(dm::Pow(-0.0, -3.0), -inf);
  EXPECT_EQ(dm::Pow(1.0, std::numeric_limits<double>::quiet_NaN()), 1.0);
  EXPECT_EQ(dm::Pow(0.5, inf), 0.0);
  EXPECT_TRUE(std::isnan(dm::Fmod(1.0, 0.0)));
  // The remainder takes the sign of the dividend: -7.5 = -3 * 2 - 1.5.
  EXPECT_EQ(dm::Fmod(-7.5, 2.0), -1.5);
  EXPECT_EQ(dm::Fmod(5.0f, static_cast<float>(inf)), 5.0f);
}
