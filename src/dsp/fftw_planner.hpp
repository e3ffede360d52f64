#pragma once
// FFTW's planner is not reentrant: every part of the program that makes or
// destroys a plan does so under this one lock, so that series can be
// transformed on several threads at once (executing a plan needs no lock).

#include <mutex>

namespace kro {

std::mutex& fftw_planner_mutex();

}  // namespace kro
