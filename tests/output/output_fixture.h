// Helpers for the output tests: a data file whose line offsets are known, and standard output
// captured while the system writes to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "menu/model.h"
#include "support/test_support.h"

// Lines written with LF line ends (the last one as given), and where each begins.
struct LinesFile {
    LinesFile(const ScratchDir& dir, const std::vector<std::string>& lines,
              const std::string& name = "menu.dat")
        : path(dir.path(name)) {
        std::string bytes;
        for (const std::string& line : lines) {
            offsets.push_back(static_cast<std::int32_t>(bytes.size()));
            bytes += line;
        }
        write_file(path, bytes);
    }
    std::string path;
    std::vector<std::int32_t> offsets;
};

// A substitution set put into the model as the loader would file it.
inline void add_set(MenuContent& content, const std::string& marker,
                    const std::vector<std::string>& choices) {
    int s = content.set_count++;
    std::strcpy(content.set_words[s][0], marker.c_str());
    std::strcpy(content.set_file_words[s][0], marker.c_str());
    for (std::size_t k = 0; k < choices.size(); ++k) {
        std::strcpy(content.set_words[s][k + 1], choices[k].c_str());
        std::strcpy(content.set_file_words[s][k + 1], choices[k].c_str());
    }
    content.set_choices[s] = static_cast<int>(choices.size());
}

class StdoutCapture {
  public:
    StdoutCapture() {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
    }
    ~StdoutCapture() {
        if (!taken_) take();
    }
    std::string take() {
        std::fflush(stdout);
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

  private:
    bool taken_ = false;
};
