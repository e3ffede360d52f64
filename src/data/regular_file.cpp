/*
 * Keeps a read-only descriptor only when fstat shows a regular file, with the size taken at open.
 * read_at reads by absolute offset and gives 0 bytes until open has succeeded.
 */
#include "data/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kro {

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    // O_NONBLOCK: a pipe put in the file's place must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::size_t RegularFile::read_at(std::uint64_t offset, void* out, std::size_t count) const {
    if (fd_ < 0) return 0;
    auto* bytes = static_cast<char*>(out);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so it repeats from the advanced offset. EINTR is
    // retried, while end of file (0) or an error stops with the count read so far.
    while (done < count) {
        const ssize_t n = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace kro
