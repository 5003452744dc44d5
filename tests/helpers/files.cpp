// Large-file calls, so that a scratch folder holding a file past 2 GiB (the
// size tests make sparse ones) is still walked and removed.
#define _FILE_OFFSET_BITS 64

#include "tests/helpers/files.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDirectory::ScratchDirectory() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in the string's own buffer, so
    // afterwards pattern holds the real path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/encoder-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // FTW_DEPTH visits a folder after its contents, since remove only takes an empty folder;
    // FTW_PHYS keeps the walk from following symbolic links out of the tree.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            chmod(p, 0700);
            return remove(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
}

bool ReadWholeFile(const std::string& path, std::string* content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    // An empty file still succeeds: nothing is inserted and the content becomes an empty string.
    text << in.rdbuf();
    *content = text.str();
    return true;
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}
