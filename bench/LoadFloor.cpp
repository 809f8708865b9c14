/*
 * Opens the file and sizes a buffer from fstat. It then reads until every byte has arrived or read
 * stops, and subtracts 2 from each byte.
 */
#include "LoadFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace benchdata {

bool ReadAndUnscramble(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> data(new char[size]);
    size_t got = 0;
    // read may return fewer bytes than asked, and a zero or negative return ends the loop. A short
    // count then makes the result false.
    for (ssize_t r; got < size && (r = ::read(fd, data.get() + got, size - got)) > 0;) got += static_cast<size_t>(r);
    ::close(fd);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) - 2);
    // The unscrambled bytes count as used, so the loop stays.
    asm volatile("" : : "r"(data.get()) : "memory");
    return got == size;
}

}  // namespace benchdata
