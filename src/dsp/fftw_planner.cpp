#include "dsp/fftw_planner.hpp"

namespace kro {

std::mutex& fftw_planner_mutex() {
    static std::mutex m;
    return m;
}

}  // namespace kro
