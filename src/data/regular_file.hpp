#pragma once
// A waveform or stored file opened for reading. Only regular files open: a
// device, a pipe or a folder named by a catalogue row could block a reader
// or never end. Its size is known before anything is read, so that sizes
// taken from a catalogue or a header can be checked against it first.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kro {

class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` for reading; false when it cannot be opened or is no
    // regular file.
    bool open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Bytes in the file when it was opened.
    std::uint64_t size() const { return size_; }
    // Reads up to `count` bytes from byte `offset` into `out`; gives how many
    // were read (fewer at the end of the file or on a read error).
    std::size_t read_at(std::uint64_t offset, void* out, std::size_t count) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace kro
