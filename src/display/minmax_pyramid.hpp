#pragma once
// The smallest and largest sample of any run of a series without a pass
// over the run: the minimum and maximum of every aligned group of 64, 128,
// 256, ... samples are kept, and a run is answered from the largest groups
// that lie inside it plus the few samples at its two ends. Built once per
// series in one pass; about a sixteenth of the series' memory.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace kro {

class MinMaxPyramid {
public:
    MinMaxPyramid() = default;
    explicit MinMaxPyramid(std::span<const float> samples);

    // The series it was built on: its first sample and length.
    bool built_on(std::span<const float> samples) const {
        return samples.data() == source_ && samples.size() == size_;
    }

    // Smallest and largest of samples[first, last), first < last <= size;
    // `samples` is the series the pyramid was built on.
    std::pair<float, float> minmax(std::span<const float> samples, std::size_t first, std::size_t last) const;

private:
    static constexpr unsigned kFirstShift = 6;
    static constexpr std::size_t kFirstGroup = std::size_t{1} << kFirstShift;  // 64
    // Level l holds (min, max) of groups of kFirstGroup << l samples; the
    // last group of a level may be short.
    std::vector<std::vector<std::pair<float, float>>> levels_;
    const float* source_ = nullptr;
    std::size_t size_ = 0;
};

// One pyramid per block of a pane's data, each built when first asked for;
// cleared whenever the blocks are loaded again.
class BlockPyramids {
public:
    void clear() { pyramids_.clear(); }
    const MinMaxPyramid& of(std::size_t block, std::span<const float> samples) {
        if (pyramids_.size() <= block) pyramids_.resize(block + 1);
        if (!pyramids_[block].built_on(samples)) pyramids_[block] = MinMaxPyramid(samples);
        return pyramids_[block];
    }

private:
    std::vector<MinMaxPyramid> pyramids_;
};

}  // namespace kro
