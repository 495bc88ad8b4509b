// Shared test helpers: a fresh model and headless console per test, scratch files.
#pragma once

#include <string>

#include "menu/model.h"
#include "testing/headless.h"

// A new directory named PREFIX-XXXXXX in $TMPDIR (else /tmp); the caller removes it.
std::string make_temp_dir(const std::string& prefix);

// A scratch directory, removed with everything in it when the test ends.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
};

void write_file(const std::string& path, const std::string& bytes);
// `text` in the charset `to`, from the charset `from`, worked out apart from the program's own
// conversions, which are what is tested.
std::string converted(std::string text, const char* from, const char* to);
std::string read_file(const std::string& path);
