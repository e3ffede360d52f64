#pragma once
// The one value type of the formula language: a sampled series. A number in
// a formula, and every function result that is a single number, is a series
// of one sample with interval 1; any value of exactly one sample acts as a
// scalar in arithmetic.

#include <cstddef>
#include <vector>

namespace kro {

struct FormulaValue {
    std::vector<double> samples;
    double dx = 1.0;  // sample interval, s; 1 also stands for "no interval"

    std::size_t count() const { return samples.size(); }
    static FormulaValue scalar(double v) { return FormulaValue{{v}, 1.0}; }
};

}  // namespace kro
