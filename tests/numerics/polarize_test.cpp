/*
 * Checks Polarize, which turns three equally long component traces (z, x, y) into a
 * PolarizationResult, and jacobi_eigen3, a 3x3 symmetric eigen-solver tested against Eigen's.
 * Synthetic windows come from line_motion, which projects one scalar signal onto a fixed unit
 * direction and adds seeded Gaussian noise, so each test knows the true azimuth, exit angle and
 * shape of the motion. Window holds the three traces and hands Polarize the length of z, so all
 * three vectors must be the same length. Angles are given in degrees, and azimuth checks allow for
 * either sign of the principal direction where the sign is free.
 */
#include "numerics/polarize.hpp"

#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <cmath>
#include <numbers>
#include <random>

namespace kro {
namespace {

// Converts degrees to radians; the cases are written in degrees and std::sin and std::cos take
// radians.
constexpr double kRad = std::numbers::pi / 180.0;

struct Window {
    std::vector<double> z, x, y;
    // Polarize reads z.size() samples through each pointer, so x and y must hold at least as many
    // samples as z.
    PolarizationResult polarize() const { return Polarize(z.data(), x.data(), y.data(), z.size()); }
};

// A sine along the unit direction (uz, ux, uy) plus independent noise.
Window line_motion(double uz, double ux, double uy, double noise, unsigned seed = 7) {
    // A fixed seed makes the noise, and so every tolerance check, repeat exactly from run to run.
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, noise);
    Window w;
    for (int i = 0; i < 400; ++i) {
        // Two sines at 0.1 and 0.37 radians per sample keep the signal from being a single tone;
        // over 400 samples the slower one runs about 6.4 periods.
        const double s = std::sin(i * 0.1) + 0.3 * std::sin(i * 0.37);
        w.z.push_back(uz * s + n(rng));
        w.x.push_back(ux * s + n(rng));
        w.y.push_back(uy * s + n(rng));
    }
    return w;
}

TEST(Polarize, SingularWindowGivesZeros) {
    // With zero noise the motion lies exactly on the x axis, so two eigenvalues of the covariance
    // are zero; the test expects every field to be zero for such a degenerate window.
    Window w = line_motion(0, 1, 0, 0.0);
    const PolarizationResult r = w.polarize();
    EXPECT_EQ(r.horizontal_azimuth, 0.0f);
    EXPECT_EQ(r.azimuth, 0.0f);
    EXPECT_EQ(r.exit_angle, 0.0f);
    EXPECT_EQ(r.planarity, 0.0f);
    EXPECT_EQ(r.rectilinearity, 0.0f);
    // An empty window with null pointers and a count of 0 is also expected to give zeros.
    EXPECT_EQ(Polarize(nullptr, nullptr, nullptr, 0).rectilinearity, 0.0f);
}

TEST(Polarize, HorizontalLineAlongX) {
    const PolarizationResult r = line_motion(0, 1, 0, 0.01).polarize();
    EXPECT_GT(r.rectilinearity, 0.99f);
    // Exit angle is measured from the vertical here, so a horizontal line gives 90.
    EXPECT_NEAR(r.exit_angle, 90.0f, 1.0f);
    // Adding 1 before fmod maps results near 0 and near 180 to about 1: 359.6 gives 0.6 and 180.3
    // gives 1.3, so one check accepts either direction of the line.
    EXPECT_NEAR(std::fmod(r.azimuth + 1.0f, 180.0f), 1.0f, 1.0f);  // near 0 or 180
}

TEST(Polarize, CircularHorizontalMotionIsPlanar) {
    std::mt19937 rng(3);
    std::normal_distribution<double> n(0.0, 0.01);
    Window w;
    // 629 samples at 5 cycles per 100 samples make about 31.45 turns of a circle in the x-y plane,
    // with small noise on all three axes.
    for (int i = 0; i < 629; ++i) {
        w.z.push_back(n(rng));
        w.x.push_back(std::cos(i * 0.01 * 2 * std::numbers::pi * 5) + n(rng));
        w.y.push_back(std::sin(i * 0.01 * 2 * std::numbers::pi * 5) + n(rng));
    }
    const PolarizationResult r = w.polarize();
    EXPECT_GT(r.planarity, 0.99f);
    // Equal variance on two axes gives two equal large eigenvalues; the test expects
    // rectilinearity of about 0.5 for that shape.
    EXPECT_NEAR(r.rectilinearity, 0.5f, 0.02f);
}

TEST(Polarize, InclinedLineGivesItsAzimuthAndExitAngle) {
    const struct {
        double azimuth, exit;
    } cases[] = {{30, 60}, {135, 20}, {250, 80}, {330, 45}};
    for (const auto& c : cases) {
        // uz = cos(exit) measures exit from the vertical, and the horizontal part h is split with
        // x along cos(azimuth) and y along sin(azimuth); for azimuth 30 and exit 60 this gives uz
        // 0.5, ux 0.75 and uy 0.433.
        const double uz = std::cos(c.exit * kRad);
        const double h = std::sin(c.exit * kRad);
        const double ux = h * std::cos(c.azimuth * kRad);
        const double uy = h * std::sin(c.azimuth * kRad);
        const PolarizationResult r = line_motion(uz, ux, uy, 0.01).polarize();
        EXPECT_NEAR(r.exit_angle, c.exit, 0.5) << c.azimuth;
        // The eigenvector's sign is free: the azimuth is the line's either way.
        const double diff = std::fmod(r.azimuth - c.azimuth + 720.0, 180.0);
        // Adding 720 keeps the fmod argument positive, and min(diff, 180 - diff) is the distance
        // modulo 180: a result of 209.8 for case 30 gives diff 179.8 and a distance of 0.2.
        EXPECT_LT(std::min(diff, 180.0 - diff), 0.5) << c.azimuth << " got " << r.azimuth;
        EXPECT_GT(r.rectilinearity, 0.99f);
        // Here horizontal_azimuth is only checked modulo 180, the same way as the 3-D azimuth.
        const double hdiff = std::fmod(r.horizontal_azimuth - c.azimuth + 720.0, 180.0);
        EXPECT_LT(std::min(hdiff, 180.0 - hdiff), 0.5) << c.azimuth << " got " << r.horizontal_azimuth;
    }
}

TEST(Polarize, BothAzimuthsAreThePWaveBackAzimuth) {
    // A P wave moves the ground up and away from the source (compression)
    // or down and towards it: both azimuths point back to the source
    // either way; the horizontal one also for arrivals from due north or
    // south, where the east component holds only noise.
    for (const double back_azimuth : {0.0, 45.0, 90.0, 180.0, 200.0, 270.0, 359.0})
        for (const double polarity : {1.0, -1.0})
            for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
                // Odd seeds use incidence 35 and even seeds 65, so both incidences run at every
                // back azimuth and polarity.
                const double incidence = seed % 2 ? 35.0 : 65.0;
                const double i = incidence * kRad, b = back_azimuth * kRad;
                const PolarizationResult r =
                    line_motion(polarity * std::cos(i), -polarity * std::sin(i) * std::cos(b),
                                -polarity * std::sin(i) * std::sin(b), 0.01, seed)
                        .polarize();
                // std::remainder gives the signed difference in [-180, 180], so 359.8 against 0
                // counts as -0.2; unlike the checks above, a result 180 degrees off fails.
                const double off = std::remainder(r.horizontal_azimuth - back_azimuth, 360.0);
                EXPECT_LT(std::abs(off), 0.5) << back_azimuth << " polarity " << polarity << " seed " << seed
                                              << " got " << r.horizontal_azimuth;
                const double off_3d = std::remainder(r.azimuth - back_azimuth, 360.0);
                EXPECT_LT(std::abs(off_3d), 0.5) << back_azimuth << " polarity " << polarity << " seed " << seed
                                                 << " got " << r.azimuth;
                // Exit angle equals the incidence for both polarities.
                EXPECT_NEAR(r.exit_angle, incidence, 0.5);
            }
}

// The upper triangle of each matrix is drawn and mirrored, so every trial matrix is symmetric.
TEST(JacobiEigen3, AgreesWithEigenOnRandomSymmetricMatrices) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 50; ++trial) {
        std::array<std::array<float, 3>, 3> m{};
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) m[i][j] = m[j][i] = u(rng);
        const Eigen3 e = jacobi_eigen3(m);
        ASSERT_TRUE(e.converged);
        Eigen::Matrix3d md;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) md(i, j) = m[i][j];
        const Eigen::Vector3d ref = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(md).eigenvalues();  // ascending
        for (int k = 0; k < 3; ++k) {
            // Eigen returns ascending values, so index 2 - k pairs them with the values of
            // jacobi_eigen3, which are expected in descending order.
            EXPECT_NEAR(e.values[k], ref(2 - k), 1e-5);
            // The eigenvectors are read as the columns of e.vectors; checking |M v - λ v| instead
            // of comparing vectors leaves the sign of each vector free.
            Eigen::Vector3d vec(e.vectors[0][k], e.vectors[1][k], e.vectors[2][k]);
            EXPECT_LT((md * vec - e.values[k] * vec).norm(), 1e-5);
        }
    }
}

}  // namespace
}  // namespace kro
