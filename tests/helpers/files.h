// Files and folders of the tests' own, on the host.
#pragma once

#include <string>

// A fresh, empty directory below the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The whole content of a file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* content);
void WriteWholeFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
