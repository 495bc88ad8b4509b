// A data file in a scratch directory, loaded into a fresh model under a headless console.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menu/model.h"
#include "menu/read_data.h"
#include "support/test_support.h"

class EditTest : public ::testing::Test {
  protected:
    // Writes `bytes` as the data file and loads it, as start-up does.
    void load(const std::string& bytes, const std::string& name = "main.dat") {
        data = dir.path(name);
        write_file(data, bytes);
        use(data);
    }
    void use(const std::string& path) {
        std::strcpy(menu.content.data_file, path.c_str());
        clear_for_reload(menu.content, menu.options);
        read_data(menu.content, menu.options, menu.content.data_file);
    }
    void at(int lev, int i) {
        menu.cursor.lev = lev;
        menu.cursor.i = i;
    }
    std::string file() const { return read_file(data); }

    // Every name in the scratch directory, so that a left-over temporary file shows.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.dir()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    Menu menu;
    HeadlessConsole console;
    ScratchDir dir;
    std::string data;
};

// Runs `body` in a child process, which may change limits and users; its exit status, or -1
// when it had to be killed after a few seconds.
inline int in_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        try {
            status = body();
        } catch (const ScriptRanDry&) {
            status = 42;
        } catch (...) {
            status = 98;
        }
        std::_Exit(status);
    }
    for (int waited = 0; waited < 1000; ++waited) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}
