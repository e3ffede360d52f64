#pragma once
// atan2 by a rational approximation, to within a few units in the last
// place of std::atan2. The library's atan2 rounds correctly and costs about
// ten times as much; the map's great circles take two per step, tens of
// thousands of steps per redraw.
//
// The argument is reduced to |t| <= 0.66 by atan(t) = pi/2 + atan(-1/t)
// above tan(3 pi / 8) and atan(t) = pi/4 + atan((t - 1)/(t + 1) above
// 0.66, where atan(t) = t + t^3 P(t^2) / Q(t^2) with the minimax
// polynomials of degree 4 and 5 below.

#include <cmath>

namespace kro {

inline double rational_atan(double t) {
    constexpr double kTan3PiOver8 = 2.41421356237309504880;
    constexpr double kPiOver2 = 1.57079632679489661923;
    constexpr double kPiOver4 = 0.78539816339744830962;
    constexpr double kMoreBits = 6.123233995736765886130e-17;  // pi/2 less its double
    const bool negative = t < 0.0;
    double x = negative ? -t : t;
    double y = 0.0;
    double more = 0.0;
    if (x > kTan3PiOver8) {
        y = kPiOver2;
        more = kMoreBits;
        x = -1.0 / x;
    } else if (x > 0.66) {
        y = kPiOver4;
        more = 0.5 * kMoreBits;
        x = (x - 1.0) / (x + 1.0);
    }
    const double z = x * x;
    const double p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z - 7.500855792314704667340e1) * z -
                      1.228866684490136173410e2) * z - 6.485021904942025371773e1;
    const double q = ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z +
                       4.328810604912902668951e2) * z + 4.853903996359136964868e2) * z + 1.945506571482613964425e2;
    const double r = y + (x * (z * p / q) + x + more);
    return negative ? -r : r;
}

// The angle of (x, y) in [-pi, pi], as std::atan2 for finite arguments,
// signed zeros included.
inline double rational_atan2(double y, double x) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kPiOver2 = 1.57079632679489661923;
    if (y == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x > 0.0) return rational_atan(y / x);
    if (x < 0.0) return rational_atan(y / x) + std::copysign(kPi, y);
    return std::copysign(kPiOver2, y);
}

}  // namespace kro
