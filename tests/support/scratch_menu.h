// A data file in a scratch directory, loaded into a fresh model under a headless console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

class ScratchMenuTest : public ::testing::Test {
  protected:
    // Writes `bytes` as the data file `name` in `directory` (the scratch directory when empty)
    // and loads it, as start-up does.
    void load(const std::string& bytes, const std::string& directory = "",
              const std::string& name = "main.dat");
    // Loads the file at `path` after the reload protocol.
    void use(const std::string& path);
    std::string file() const { return read_file(data); }
    // Every name beside the data file, sorted, so that a left-over temporary file shows.
    std::vector<std::string> names() const;

    Menu menu;
    HeadlessConsole console;
    ScratchDir dir;
    std::string data;
};
