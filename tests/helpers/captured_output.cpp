/*
 * Sends descriptor 1 into path_ through dup2, whose copy outlives the close, for Read to fetch by
 * path.
 */
#include "tests/helpers/captured_output.h"

#include <fcntl.h>
#include <unistd.h>

void CapturedStdout::Redirect() const {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
}

bool CapturedStdout::Read(std::string* output) const {
    return ReadWholeFile(path_, output);
}
