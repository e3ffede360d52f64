/*
 * Converts geographic coordinates to unit vectors on a geocentric sphere and derives distance and
 * azimuths from them. distance_azimuth checks the ranges, builds both vectors with
 * geo_unit_vector, takes the arc from arc_degrees and gets each direction's azimuth from
 * azimuth_from. destination_point goes the other way on a plain sphere with its own conversion
 * factors. The remaining helpers compute the azimuthal gap and keep a locator's trial latitude,
 * longitude and depth in range.
 */
#include "location/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace kro {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Azimuths this close below 360 degrees count as north (0).
constexpr double kDueNorthDegrees = 1e-9;

using Vec = GeoVector;

Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// n is normal to the great circle, and e points east at v1. For example, from (1,0,0) towards the
// north pole n = (0,1,0) = e, giving atan2(0, 1) = 0; towards (0,1,0), n = (0,0,-1), giving
// atan2(1, 0) = 90. At a pole e vanishes, and for coincident or antipodal points n vanishes, so 0
// is returned.
double azimuth_from(const Vec& v1, const Vec& v2) {
    const Vec n = cross(v2, v1);
    const Vec e{-v1.y, v1.x, 0.0};
    if (norm(e) * norm(n) == 0.0) return 0.0;
    double az = std::atan2(-n.z, dot(e, n)) / kDegreesToRadians;
    if (az < 0.0) az += 360.0;
    // Due north: atan2 gives -0 (printed "-0.00"), and a hair west of it
    // turns into a 360 that prints as "360.00" after the addition.
    if (az >= 360.0 - kDueNorthDegrees || az == 0.0) az = 0.0;
    return az;
}

bool in_range(double lat, double lon) { return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0; }

}  // namespace

GeoVector geo_unit_vector(double lat_deg, double lon_deg) {
    // The geographic latitude is corrected to geocentric before the vector is built.
    const double psi = geocentric_latitude(lat_deg * kDegreesToRadians);
    const double lambda = lon_deg * kDegreesToRadians;
    return {std::cos(psi) * std::cos(lambda), std::cos(psi) * std::sin(lambda), std::sin(psi)};
}

double arc_degrees(const GeoVector& a, const GeoVector& b) {
    // atan2 of the cross-product length and the dot product keeps precision for tiny arcs and for
    // arcs near 180 degrees.
    return std::atan2(norm(cross(a, b)), dot(a, b)) / kDegreesToRadians;
}

double geocentric_latitude(double phi) {
    // More than 0.05 rad from a pole the tangent form is used; nearer the poles, where tan grows
    // without bound, a linear form takes over.
    if (kHalfPi - std::fabs(phi) >= 0.05) return std::atan(0.993277 * std::tan(phi));
    return phi >= 0.0 ? phi / 0.993277 - 0.01063193 : phi / 0.993277 + 0.01063193;
}

bool distance_azimuth(double lat1, double lon1, double lat2, double lon2, DistanceAzimuth& out) {
    if (!in_range(lat1, lon1) || !in_range(lat2, lon2)) return false;
    // Exactly equal coordinates short-circuit to all zeros, overwriting out.
    if (lat1 == lat2 && lon1 == lon2) {
        out = DistanceAzimuth{};
        return true;
    }
    const Vec v1 = geo_unit_vector(lat1, lon1);
    const Vec v2 = geo_unit_vector(lat2, lon2);
    out.distance = arc_degrees(v1, v2);
    out.azimuth = azimuth_from(v1, v2);
    out.back_azimuth = azimuth_from(v2, v1);
    return true;
}

double azimuthal_gap(std::vector<double> azimuths) {
    if (azimuths.size() < 2) return 360.0;
    std::sort(azimuths.begin(), azimuths.end());
    // The sort makes the wrap-around gap through north the starting value. For example, 10, 100
    // and 350 give 20 here, then 90 and 250, so the result is 250.
    double gap = azimuths.front() + 360.0 - azimuths.back();
    for (std::size_t i = 1; i < azimuths.size(); ++i) gap = std::max(gap, azimuths[i] - azimuths[i - 1]);
    return gap;
}

GeoPoint destination_point(double lat, double lon, double distance, double azimuth) {
    // The map's own conversion factors, kept so its circles match the
    // pictures drawn before.
    constexpr double kToRadians = 0.0174532925239284;
    constexpr double kToDegrees = 57.2957795;
    const double phi1 = lat * kToRadians;
    const double delta = distance * kToRadians;
    const double theta = azimuth * kToRadians;
    // The latitude comes from atan2 of its sine and the horizontal component rather than from
    // asin, which keeps it stable near the poles.
    const double sin_phi2 = std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta);
    const double u = std::cos(delta) * std::cos(phi1) - std::sin(phi1) * std::sin(delta) * std::cos(theta);
    const double v = std::sin(theta) * std::sin(delta);
    GeoPoint p;
    p.latitude = std::atan2(sin_phi2, std::sqrt(u * u + v * v)) * kToDegrees;
    // Only one wrap is folded, which is enough because atan2 keeps the added angle within ±180.
    p.longitude = lon + std::atan2(v, u) * kToDegrees;
    if (p.longitude > 180.0) p.longitude -= 360.0;
    else if (p.longitude < -180.0) p.longitude += 360.0;
    return p;
}

double normalize_latitude(double degrees) {
    // fmod keeps the sign: 100 gives 100 and then -80, and -190 gives -10.
    double lat = std::fmod(degrees, 180.0);
    if (lat > 90.0) lat -= 180.0;
    if (lat < -90.0) lat += 180.0;
    return lat;
}

double normalize_longitude(double degrees) {
    if (degrees >= -180.0 && degrees <= 180.0) return degrees;  // fmod would return it unchanged
    // For example, 370 gives 10, and -200 gives -200 from fmod and then 160.
    double lon = std::fmod(degrees, 360.0);
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return lon;
}

double clamp_depth(double km) {
    if (km < 1.0) return 1.0;
    if (km > 600.0) return 600.0;
    return km;
}

}  // namespace kro
