// The set-up scripts as a user without root meets them: one line to run for the packages, and
// the test locales made without root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_support.h"

namespace {

// A PATH of its own: `id` says an ordinary user, `dpkg` knows no package unless told, `locale -a`
// lists no Japanese locale, `sudo` is there only when asked; the rest are the system's tools.
class SetUpScripts : public testing::Test {
  protected:
    void make_path(bool with_sudo, bool packages_installed) {
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        tool("id", "echo 1000");
        tool("dpkg", packages_installed ? "exit 0" : "exit 1");
        tool("locale", "printf 'C\\nC.utf8\\nPOSIX\\n'");
        if (with_sudo) tool("sudo", "exit 0");
        // localedef reads its compressed character maps through gzip.
        for (const char* name : {"bash", "sh", "tr", "grep", "mkdir", "rm", "localedef", "gzip"}) {
            for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
                const std::string real = std::string(dir) + name;
                if (access(real.c_str(), X_OK) == 0) {
                    tool(name, "exec " + real + " \"$@\"");
                    break;
                }
            }
        }
    }

    // The script's status; its standard error in `errors`.
    int run(const std::string& script, const std::vector<std::string>& arguments) {
        const std::string err = scratch.path("stderr");
        const int status = run_in_child(
            [&] {
                std::vector<std::string> words = {"bash",
                                                  std::string(ZEL_SOURCE_DIR) + "/" + script};
                words.insert(words.end(), arguments.begin(), arguments.end());
                std::vector<char*> argv;
                for (std::string& w : words) argv.push_back(w.data());
                argv.push_back(nullptr);
                if (!freopen("/dev/null", "w", stdout) || !freopen(err.c_str(), "w", stderr))
                    return 97;
                setenv("PATH", bin.c_str(), 1);
                execv("/bin/bash", argv.data());
                return 96;
            },
            60000);
        errors = read_file(err);
        return status;
    }

    void tool(const std::string& name, const std::string& body) {
        write_file(bin + "/" + name, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
    }

    ScratchDir scratch;
    std::string bin = scratch.path("bin");
    std::string errors;
};

// One line installs everything, the package lists brought up to date in it: through sudo where
// there is one, else through su.
TEST_F(SetUpScripts, AUserGetsOneLineForThePackages) {
    struct Case {
        bool sudo;
        bool installed;
        int status;
        std::string line;
    };
    const std::string install =
        "'apt-get update && apt-get install -y --no-install-recommends pkg-a pkg-b'\n";
    const Case cases[] = {
        {true, false, 1, "  sudo sh -c " + install},
        {false, false, 1, "  su -c " + install},
        {false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sudo ? "sudo" : "no sudo") + (c.installed ? ", installed" : ""));
        make_path(c.sudo, c.installed);
        EXPECT_EQ(run("scripts/need-packages.sh", {"pkg-a", "pkg-b"}), c.status);
        EXPECT_EQ(errors,
                  c.line.empty() ? "" : "zel needs these packages; install them with:\n" + c.line);
    }
}

// Without root the locales are made in the folder given, for LOCPATH, and the run goes on.
TEST_F(SetUpScripts, AUserGetsTheTestLocalesWithoutRoot) {
    make_path(false, true);
    const std::string dir = scratch.path("locale");
    EXPECT_EQ(run("scripts/need-locales.sh", {dir, "ja_JP.UTF-8", "ja_JP.EUC-JP"}), 0) << errors;
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.EUC-JP"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + name + "/LC_CTYPE")) << name;
}

}  // namespace
