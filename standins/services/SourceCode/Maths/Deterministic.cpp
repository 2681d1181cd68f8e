// Our own elementary functions: range reduction and series written with + - * / and sqrt only,
// so every peer gets the same bits whatever its CPU. Products that must be exact are split by
// hand (Dekker), never by fused multiply-add, which the build also forbids the compiler to use.
#include "services/MathsDeterministic.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace yarvo::services::dm {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2, pi/4, pi and ln 2 as a rounded head and the rounded rest.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPio4Hi = 0x1.921fb54442d18p-1;
constexpr double kPio4Lo = 0x1.1a62633145c07p-55;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1;
constexpr double kLn2Lo = 0x1.abc9e3b39803fp-56;
// ln 2 with a short head, so that k * head is exact for every exponent k of a double.
constexpr double kLn2ShortHi = 0x1.62e42fee00000p-1;
constexpr double kLn2ShortLo = 0x1.a39ef35793c76p-33;
// pi/2 in three parts of which the first two have 33 significant bits: n * part is exact for
// n < 2^20.
constexpr double kPio2Part1 = 0x1.921fb54400000p+0;
constexpr double kPio2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
// atan(0.5) and atan(1.5), head and rest.
constexpr double kAtanHalfHi = 0x1.dac670561bb4fp-2;
constexpr double kAtanHalfLo = 0x1.a2b7f222f65e2p-56;
constexpr double kAtanThreeHalvesHi = 0x1.f730bd281f69bp-1;
constexpr double kAtanThreeHalvesLo = 0x1.007887af0cbbdp-56;

// The binary digits of 2/pi, 32 to a word, most significant first.
constexpr uint32_t kTwoOverPi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D};

// ---- double-double helpers -------------------------------------------------------------------

struct st_DD {
  double hi;
  double lo;
};

st_DD TwoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

st_DD FastTwoSum(double a, double b) {  // |a| >= |b|
  double s = a + b;
  return {s, b - (s - a)};
}

void Split(double a, double& hi, double& lo) {
  double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

st_DD TwoProd(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

st_DD Add(st_DD a, st_DD b) {
  st_DD s = TwoSum(a.hi, b.hi);
  st_DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

st_DD Mul(st_DD a, st_DD b) {
  st_DD p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

st_DD Div(double a, double b) {  // a / b to double-double precision
  double q = a / b;
  st_DD p = TwoProd(q, b);
  return FastTwoSum(q, ((a - p.hi) - p.lo) / b);
}

// ---- reduction by pi/2 ----------------------------------------------------------------------

struct st_Reduced {
  int quadrant;   // n mod 4
  double hi, lo;  // x - n pi/2, |hi| <= about pi/4
};

uint32_t TwoOverPiBit(int index) {  // index 1 is the first digit after the binary point
  int word = (index - 1) / 32;
  int bit = 31 - (index - 1) % 32;
  if (word >= static_cast<int>(sizeof(kTwoOverPi) / sizeof(kTwoOverPi[0]))) return 0;
  return (kTwoOverPi[word] >> bit) & 1u;
}

// Exact reduction for large |x| (Payne and Hanek): x = M 2^E with a 53-bit integer M; only a
// window of 192 digits of 2/pi contributes to x * 2/pi modulo 4 with 137 bits to spare.
st_Reduced ReduceLarge(double ax) {
  int exponent;
  double mantissa = std::frexp(ax, &exponent);
  uint64_t m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  int e = exponent - 53;
  int first = e - 1 > 1 ? e - 1 : 1;
  uint64_t window[3] = {0, 0, 0};  // most significant first
  for (int j = 0; j < 192; ++j) {
    window[j / 64] = (window[j / 64] << 1) | TwoOverPiBit(first + j);
  }
  uint64_t product[4] = {0, 0, 0, 0};  // least significant first
  unsigned __int128 carry = 0;
  for (int j = 0; j < 3; ++j) {
    unsigned __int128 t = static_cast<unsigned __int128>(m) * window[2 - j] + carry;
    product[j] = static_cast<uint64_t>(t);
    carry = t >> 64;
  }
  product[3] = static_cast<uint64_t>(carry);
  auto bit = [&](int k) -> uint64_t { return (product[k / 64] >> (k % 64)) & 1u; };
  int point = 191 + first - e;  // the binary point of the product lies below this bit
  int quadrant = static_cast<int>(bit(point) | (bit(point + 1) << 1));
  double sign = 1.0;
  if (bit(point - 1)) {  // a fraction of one half or more rounds to the next quadrant
    quadrant = (quadrant + 1) & 3;
    sign = -1.0;
    // 1 - fraction, in two's complement on the bits below the point
    for (int k = 0; k < 4; ++k) product[k] = ~product[k];
    for (int k = 0; k < 4 && ++product[k] == 0; ++k) {
    }
  }
  // The fraction may begin with many zero bits when x lies close to a multiple of pi/2: take
  // its 106 bits from the first one on.
  int lead = point - 1;
  while (lead >= 0 && !bit(lead)) --lead;
  if (lead < 0) return {quadrant, 0.0, 0.0};
  uint64_t high = 0, low = 0;
  for (int k = 0; k < 53; ++k) high = (high << 1) | (lead - k >= 0 ? bit(lead - k) : 0);
  for (int k = 53; k < 106; ++k) low = (low << 1) | (lead - k >= 0 ? bit(lead - k) : 0);
  int scale = lead - point + 1;  // the leading bit is worth 2^(scale - 1)
  double fracHi = sign * std::ldexp(static_cast<double>(high), scale - 53);
  double fracLo = sign * std::ldexp(static_cast<double>(low), scale - 106);
  st_DD r = Mul(FastTwoSum(fracHi, fracLo), {kPio2Hi, kPio2Lo});
  return {quadrant, r.hi, r.lo};
}

st_Reduced ReducePiHalves(double x) {
  double ax = std::fabs(x);
  st_Reduced r;
  if (ax <= kPio4Hi) {
    r = {0, ax, 0.0};
  } else if (ax < 0x1.921fb54442d18p+20) {
    double n = std::floor(ax * kInvPio2 + 0.5);
    double a = ax - n * kPio2Part1;  // exact
    st_DD s = TwoSum(a, -(n * kPio2Part2));
    double tail = s.lo - n * kPio2Part3;
    double hi = s.hi + tail;
    r = {static_cast<int>(static_cast<int64_t>(n) & 3), hi, (s.hi - hi) + tail};
  } else {
    r = ReduceLarge(ax);
  }
  if (x < 0) {
    r.quadrant = (4 - r.quadrant) & 3;
    r.hi = -r.hi;
    r.lo = -r.lo;
  }
  return r;
}

// ---- kernels on |x| <= pi/4 -----------------------------------------------------------------

double SinKernel(double x, double lo) {
  constexpr double c[] = {
      -1.0 / 6.0,
      1.0 / 120.0,
      -1.0 / 5040.0,
      1.0 / 362880.0,
      -1.0 / 39916800.0,
      1.0 / 6227020800.0,
      -1.0 / 1307674368000.0,
      1.0 / 355687428096000.0,
      -1.0 / 121645100408832000.0,
      1.0 / 51090942171709440000.0,
  };
  double z = x * x;
  double p = c[9];
  for (int i = 8; i >= 0; --i) p = c[i] + z * p;
  return x + (z * x * p + lo * (1.0 - 0.5 * z));
}

double CosKernel(double x, double lo) {
  constexpr double c[] = {
      1.0 / 24.0,
      -1.0 / 720.0,
      1.0 / 40320.0,
      -1.0 / 3628800.0,
      1.0 / 479001600.0,
      -1.0 / 87178291200.0,
      1.0 / 20922789888000.0,
      -1.0 / 6402373705728000.0,
      1.0 / 2432902008176640000.0,
      -1.0 / 1124000727777607680000.0,
  };
  double z = x * x;
  double q = c[9];
  for (int i = 8; i >= 0; --i) q = c[i] + z * q;
  double hz = 0.5 * z;
  double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * z * q - x * lo));
}

// atan(t) for |t| <= 7/16 by its series; 27 terms leave less than 2^-60 relative.
constexpr int kAtanTerms = 27;
constexpr auto kAtanCoefficients = [] {
  std::array<double, kAtanTerms + 1> c{};
  for (int k = 1; k <= kAtanTerms; ++k) c[k] = (k % 2 ? -1.0 : 1.0) / (2.0 * k + 1.0);
  return c;
}();

double AtanSeries(double t) {
  double z = t * t;
  double p = 0.0;
  for (int k = kAtanTerms; k >= 1; --k) p = kAtanCoefficients[k] + z * p;
  return t + t * z * p;
}

// c_n = (2n)! / (4^n (n!)^2 (2n + 1)), built from a_n = a_(n-1) (2n - 1) / (2n).
constexpr int kAsinTerms = 30;
constexpr auto kAsinCoefficients = [] {
  std::array<double, kAsinTerms + 1> c{};
  double a = 1.0;
  for (int n = 1; n <= kAsinTerms; ++n) {
    a = a * (2.0 * n - 1.0) / (2.0 * n);
    c[n] = a / (2.0 * n + 1.0);
  }
  return c;
}();

// asin(x) - x for |x| <= 0.5, as x^3 P(x^2); z = x^2.
double AsinTail(double x, double z) {
  double p = kAsinCoefficients[kAsinTerms];
  for (int n = kAsinTerms - 1; n >= 1; --n) p = kAsinCoefficients[n] + z * p;
  return x * z * p;
}

// exp(hi + lo) for |hi| <= ln2/2 + a little, to a little more than double precision.
double ExpKernel(double r, double lo) {
  constexpr double c[] = {1.0 / 6.0,
                          1.0 / 24.0,
                          1.0 / 120.0,
                          1.0 / 720.0,
                          1.0 / 5040.0,
                          1.0 / 40320.0,
                          1.0 / 362880.0,
                          1.0 / 3628800.0,
                          1.0 / 39916800.0,
                          1.0 / 479001600.0,
                          1.0 / 6227020800.0,
                          1.0 / 87178291200.0,
                          1.0 / 1307674368000.0,
                          1.0 / 20922789888000.0,
                          1.0 / 355687428096000.0};
  double q = c[14];
  for (int i = 13; i >= 0; --i) q = c[i] + r * q;
  q *= r * r * r;
  st_DD half = TwoProd(r, r);
  half.hi *= 0.5;
  half.lo *= 0.5;
  st_DD s1 = TwoSum(1.0, r);
  st_DD s2 = TwoSum(s1.hi, half.hi);
  return s2.hi + (s1.lo + s2.lo + half.lo + q + lo * (1.0 + r));
}

// x = 2^k m with m in [sqrt(1/2), sqrt(2)); x finite and positive.
void SplitLog(double x, int& k, double& m) {
  m = std::frexp(x, &k);
  if (m < 0x1.6a09e667f3bcdp-1) {
    m *= 2.0;
    --k;
  }
}

// log(x) to double-double precision for finite x > 0: log(1 + f) = 2 atanh(s), s = f / (2 + f).
st_DD LogDD(double x) {
  int k;
  double m;
  SplitLog(x, k, m);
  double f = m - 1.0;  // exact
  st_DD d = FastTwoSum(2.0, f);
  double sHi = f / d.hi;
  st_DD p = TwoProd(sHi, d.hi);
  double sLo = (((f - p.hi) - p.lo) - sHi * d.lo) / d.hi;
  st_DD s = FastTwoSum(sHi, sLo);
  st_DD z = Mul(s, s);
  // 2 + z (2/3 + z (2/5 + ...)), the first terms in double-double.
  st_DD t = Div(2.0, 27.0);
  for (int n = 12; n >= 1; --n) t = Add(Div(2.0, 2.0 * n + 1.0), Mul(z, t));
  t = Add({2.0, 0.0}, Mul(z, t));
  st_DD log1p = Mul(s, t);
  st_DD kln2 = Add(TwoProd(k, kLn2Hi), {k * kLn2Lo, 0.0});
  return Add(kln2, log1p);
}

// exp(hi + lo) for a double-double argument within the finite range.
double ExpDD(double hi, double lo) {
  double n = std::floor(hi / kLn2Hi + 0.5);
  st_DD nln2 = Add(TwoProd(n, kLn2Hi), TwoProd(n, kLn2Lo));
  st_DD r = Add({hi, lo}, {-nln2.hi, -nln2.lo});
  return std::ldexp(ExpKernel(r.hi, r.lo), static_cast<int>(n));
}

bool IsOddInteger(double y) {
  if (std::fabs(y) >= 0x1p53) return false;
  double half = y * 0.5;
  return std::floor(y) == y && std::floor(half) != half;
}

bool IsInteger(double y) { return std::floor(y) == y; }

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (std::fabs(x) < 0x1p-27) return x;
  st_Reduced r = ReducePiHalves(x);
  switch (r.quadrant) {
    case 0:
      return SinKernel(r.hi, r.lo);
    case 1:
      return CosKernel(r.hi, r.lo);
    case 2:
      return -SinKernel(r.hi, r.lo);
    default:
      return -CosKernel(r.hi, r.lo);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (std::fabs(x) < 0x1p-28) return 1.0;
  st_Reduced r = ReducePiHalves(x);
  switch (r.quadrant) {
    case 0:
      return CosKernel(r.hi, r.lo);
    case 1:
      return -SinKernel(r.hi, r.lo);
    case 2:
      return -CosKernel(r.hi, r.lo);
    default:
      return SinKernel(r.hi, r.lo);
  }
}

double Tan(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (std::fabs(x) < 0x1p-27) return x;
  st_Reduced r = ReducePiHalves(x);
  double s = SinKernel(r.hi, r.lo);
  double c = CosKernel(r.hi, r.lo);
  return (r.quadrant & 1) ? -c / s : s / c;
}

double ATan(double x) {
  if (std::isnan(x)) return x;
  double ax = std::fabs(x);
  double result;
  if (ax < 0.4375) {
    if (ax < 0x1p-28) return x;
    result = AtanSeries(ax);
  } else if (ax < 0.6875) {
    result = kAtanHalfHi + (AtanSeries((2.0 * ax - 1.0) / (2.0 + ax)) + kAtanHalfLo);
  } else if (ax < 1.1875) {
    result = kPio4Hi + (AtanSeries((ax - 1.0) / (ax + 1.0)) + kPio4Lo);
  } else if (ax < 2.4375) {
    result = kAtanThreeHalvesHi + (AtanSeries((ax - 1.5) / (1.0 + 1.5 * ax)) + kAtanThreeHalvesLo);
  } else {
    result = kPio2Hi + (AtanSeries(-1.0 / ax) + kPio2Lo);
  }
  return x < 0 ? -result : result;
}

double ATan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  bool negY = std::signbit(y);
  double sign = negY ? -1.0 : 1.0;
  if (y == 0.0) {
    return std::signbit(x) ? sign * kPiHi : y;
  }
  if (std::isinf(x)) {
    if (std::isinf(y)) return sign * (x > 0 ? kPio4Hi : 3.0 * kPio4Hi);
    return x > 0 ? sign * 0.0 : sign * kPiHi;
  }
  if (x == 0.0 || std::isinf(y)) return sign * kPio2Hi;
  double ratio = std::fabs(y / x);
  double a = std::isinf(ratio) ? kPio2Hi : ATan(ratio);
  if (x > 0) return sign * a;
  return sign * (kPiHi - (a - kPiLo));
}

double ASin(double x) {
  if (std::isnan(x) || std::fabs(x) > 1.0) return kNaN;
  double ax = std::fabs(x);
  double result;
  if (ax <= 0.5) {
    if (ax < 0x1p-27) return x;
    result = ax + AsinTail(ax, ax * ax);
  } else {
    // asin(x) = pi/2 - 2 asin(s), s = sqrt((1 - x) / 2), with s carried to double-double.
    double z = (1.0 - ax) * 0.5;
    double sHi = std::sqrt(z);
    st_DD sq = TwoProd(sHi, sHi);
    double sLo = ((z - sq.hi) - sq.lo) / (2.0 * sHi);
    if (z == 0.0) sLo = 0.0;
    double tail = 2.0 * (sLo + AsinTail(sHi, z)) - kPio2Lo;
    st_DD head = TwoSum(kPio2Hi, -2.0 * sHi);
    result = head.hi + (head.lo - tail);
  }
  return x < 0 ? -result : result;
}

double ACos(double x) {
  if (std::isnan(x) || std::fabs(x) > 1.0) return kNaN;
  double ax = std::fabs(x);
  if (ax <= 0.5) {
    double a = ax < 0x1p-57 ? x : x + (x < 0 ? -AsinTail(ax, ax * ax) : AsinTail(ax, ax * ax));
    return kPio2Hi - (a - kPio2Lo);
  }
  double z = (1.0 - ax) * 0.5;
  double sHi = std::sqrt(z);
  st_DD sq = TwoProd(sHi, sHi);
  double sLo = z == 0.0 ? 0.0 : ((z - sq.hi) - sq.lo) / (2.0 * sHi);
  double twoAsin = 2.0 * sHi + 2.0 * (sLo + AsinTail(sHi, z));
  if (x > 0) return twoAsin;
  // pi - 2 asin(s)
  st_DD head = TwoSum(kPiHi, -2.0 * sHi);
  return head.hi + (head.lo - (2.0 * (sLo + AsinTail(sHi, z)) - kPiLo));
}

double Exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.782712893384) return kInf;
  if (x < -745.1332191019412) return 0.0;
  if (std::fabs(x) < 0x1p-54) return 1.0 + x;
  double n = std::floor(x / kLn2Hi + 0.5);
  double hi = x - n * kLn2ShortHi;  // exact
  double lo = n * kLn2ShortLo;
  double r = hi - lo;
  double c = (hi - r) - lo;
  return std::ldexp(ExpKernel(r, c), static_cast<int>(n));
}

double Log(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int k;
  double m;
  SplitLog(x, k, m);
  double f = m - 1.0;  // exact
  double s = f / (2.0 + f);
  double z = s * s;
  double r = 0.0;
  for (int n = 12; n >= 1; --n) r = 2.0 / (2.0 * n + 1.0) + z * r;
  r *= z;
  double hfsq = 0.5 * f * f;
  double dk = k;
  // log(1 + f) = f - (hfsq - s (hfsq + R)); k ln2 split so that its head is exact.
  return dk * kLn2ShortHi - ((hfsq - (s * (hfsq + r) + dk * kLn2ShortLo)) - f);
}

double Pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  double ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1.0) return 1.0;
    return (ax > 1.0) == (y > 0) ? kInf : 0.0;
  }
  bool oddY = IsOddInteger(y);
  if (x == 0.0) {
    double magnitude = y < 0 ? kInf : 0.0;
    return oddY && std::signbit(x) ? -magnitude : magnitude;
  }
  if (std::isinf(x)) {
    double magnitude = y < 0 ? 0.0 : kInf;
    return oddY && x < 0 ? -magnitude : magnitude;
  }
  double sign = 1.0;
  if (x < 0) {
    if (!IsInteger(y)) return kNaN;
    if (oddY) sign = -1.0;
  }
  // Beyond 2^63 a power of anything but 1 over- or underflows.
  if (std::fabs(y) > 0x1p63) return (ax > 1.0) == (y > 0) ? sign * kInf : sign * 0.0;
  st_DD l = LogDD(ax);
  st_DD t = Mul({y, 0.0}, l);
  if (t.hi > 709.79) return sign * kInf;
  if (t.hi < -745.2) return sign * 0.0;
  return sign * ExpDD(t.hi, t.lo);
}

double Fmod(double x, double y) {
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0.0) return kNaN;
  if (std::isinf(y)) return x;
  double ax = std::fabs(x), ay = std::fabs(y);
  if (ax < ay) return x;
  // Long division on the 53-bit integer mantissas: exact, as the result always is.
  int ex, ey;
  uint64_t mx = static_cast<uint64_t>(std::ldexp(std::frexp(ax, &ex), 53));
  uint64_t my = static_cast<uint64_t>(std::ldexp(std::frexp(ay, &ey), 53));
  uint64_t r = mx % my;
  for (int i = ex - ey; i > 0; --i) r = (r << 1) % my;
  double result = std::ldexp(static_cast<double>(r), ey - 53);
  return std::signbit(x) ? -result : result;
}

float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }
float Tan(float x) { return static_cast<float>(Tan(static_cast<double>(x))); }
float ASin(float x) { return static_cast<float>(ASin(static_cast<double>(x))); }
float ACos(float x) { return static_cast<float>(ACos(static_cast<double>(x))); }
float ATan(float x) { return static_cast<float>(ATan(static_cast<double>(x))); }
float ATan2(float y, float x) {
  return static_cast<float>(ATan2(static_cast<double>(y), static_cast<double>(x)));
}
float Exp(float x) { return static_cast<float>(Exp(static_cast<double>(x))); }
float Log(float x) { return static_cast<float>(Log(static_cast<double>(x))); }
float Pow(float x, float y) {
  return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}
float Fmod(float x, float y) {
  return static_cast<float>(Fmod(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace yarvo::services::dm
