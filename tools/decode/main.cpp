// decode FILE: writes the original text of one of the encoder's files to
// standard output, byte for byte. A file that is not in the format gets one
// line on standard error and no output at all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "tools/decode/decode_format.h"

namespace {

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "decode: %s\n", message.c_str());
    return status;
}

// The whole file; false with errno set when it cannot be opened or read
// (a directory opens but cannot be read).
bool ReadAll(const std::string& name, std::string* content) {
    int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = read(descriptor, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            int error = errno;
            close(descriptor);
            errno = error;
            return false;
        }
        if (n == 0) {
            break;
        }
        content->append(chunk, static_cast<std::size_t>(n));
    }
    close(descriptor);
    return true;
}

bool WriteAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return Fail(DecodeUsage, "usage: decode FILE");
    }
    const std::string name = argv[1];
    std::string file;
    if (!ReadAll(name, &file)) {
        return Fail(DecodeUnreadable, name + ": cannot read: " + std::strerror(errno));
    }
    DecodedFile decoded = DecodeFileContent(file);
    if (!decoded.valid) {
        return Fail(DecodeNotInFormat, name + ": not an encoder file: " + decoded.problem);
    }
    if (!WriteAll(STDOUT_FILENO, decoded.text)) {
        return Fail(DecodeOutputFailed,
                    std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return DecodeOk;
}
