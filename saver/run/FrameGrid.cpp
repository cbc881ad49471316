#include "saver/run/FrameGrid.h"

#include <algorithm>
#include <numeric>

namespace kv {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
// Terms up to these keep numerator x denominator x 1e6 within int64.
constexpr uint64_t kMaxNumerator = uint64_t{1} << 22;
constexpr uint64_t kMaxDenominator = uint64_t{1} << 20;

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0); }

// The fraction with terms within the limits closest to n / d (n >= d > 0):
// the last continued-fraction convergent that fits, or the best
// semiconvergent beyond it.
RefreshRate ClosestSmallFraction(uint64_t n, uint64_t d) {
  uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  uint64_t a = n, b = d;
  while (b != 0) {
    const uint64_t t = a / b;
    const uint64_t p2 = t * p1 + p0, q2 = t * q1 + q0;
    if (p2 > kMaxNumerator || q2 > kMaxDenominator) {
      const uint64_t k = std::min((kMaxNumerator - p0) / p1, q1 ? (kMaxDenominator - q0) / q1 : t);
      const uint64_t ps = k * p1 + p0, qs = k * q1 + q0;
      // Whichever of p1/q1 and ps/qs lies closer to n/d.
      const auto distance = [&](uint64_t p, uint64_t q) {
        const long double x = static_cast<long double>(p) / q - static_cast<long double>(n) / d;
        return x < 0 ? -x : x;
      };
      if (k > 0 && distance(ps, qs) < distance(p1, q1)) return RefreshRate{static_cast<uint32_t>(ps), static_cast<uint32_t>(qs)};
      break;
    }
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    const uint64_t r = a - t * b;
    a = b;
    b = r;
  }
  return RefreshRate{static_cast<uint32_t>(p1), static_cast<uint32_t>(q1)};
}

}  // namespace

RefreshRate MakeRefreshRate(uint64_t numerator, uint64_t denominator) {
  if (numerator == 0 || denominator == 0) return kFallbackRefreshRate;
  // 1 .. 1000 Hz, compared without dividing.
  if (numerator < denominator || numerator / 1000 > denominator ||
      (numerator / 1000 == denominator && numerator % 1000 != 0))
    return kFallbackRefreshRate;
  const uint64_t common = std::gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  if (numerator <= kMaxNumerator && denominator <= kMaxDenominator)
    return RefreshRate{static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator)};
  return ClosestSmallFraction(numerator, denominator);
}

double RefreshHz(RefreshRate rate) {
  return rate.denominator ? static_cast<double>(rate.numerator) / rate.denominator : 0.0;
}

bool Faster(RefreshRate a, RefreshRate b) {
  return static_cast<uint64_t>(a.numerator) * b.denominator > static_cast<uint64_t>(b.numerator) * a.denominator;
}

FrameGrid::FrameGrid(RefreshRate rate, Micros origin)
    : rate_(MakeRefreshRate(rate.numerator, rate.denominator)), origin_(origin) {}

Micros FrameGrid::ShortestPeriod() const {
  return kMicrosPerSecond * rate_.denominator / rate_.numerator;
}

Micros FrameGrid::NextAfter(Micros now) const {
  // `span` holds exactly `numerator` frames; working within one span keeps
  // the products small however far `now` lies from the origin.
  const int64_t span = kMicrosPerSecond * rate_.denominator;
  const int64_t n = rate_.numerator;
  const int64_t d = now - origin_;
  const int64_t spans = FloorDiv(d, span);
  const int64_t into = d - spans * span;  // 0 .. span - 1
  // The first frame k with floor(k x span / n) > into.
  const int64_t k = ((into + 1) * n + span - 1) / span;
  return origin_ + spans * span + k * span / n;
}

}  // namespace kv
