// Running chromasweep-headless as a user runs it, in a fresh folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline const char* tool() {
    return std::getenv("HEADLESS");
}

// Standard error without the pointer to --help that follows a command-line
// error ("Try 'PROGRAM --help' for more information.").
inline std::string withouttry(const std::string& err) {
    const std::size_t at = err.find("\nTry '");
    return at == std::string::npos ? err : err.substr(0, at + 1);
}

struct result {
    int status;
    std::string err;
};

struct headlesstest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        ASSERT_NE(tool(), nullptr) << "HEADLESS names the tool";
        char name[] = "/tmp/headless-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool with args through the shell (prefix: shell set-up).
    result run(const std::string& args, const std::string& prefix = "",
               const std::string& out = "/dev/null") const {
        const fs::path err = dir / "stderr.txt";
        const std::string cmd = "cd '" + dir.string() + "' && " + prefix + "'" + tool() + "' " +
                                args + " >'" + out + "' 2>'" + err.string() + "'";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err)};
    }
    // Runs cmd through the shell in the folder, with $T naming the tool (in
    // the environment too); its exit status (-1 when killed).
    int shell(const std::string& cmd) const {
        const std::string full = "cd '" + dir.string() + "' && export T='" + tool() + "' && " + cmd;
        const int raw = std::system(full.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<unsigned char> bytes(const std::string& name) const {
        const std::string s = slurp(dir / name);
        return {s.begin(), s.end()};
    }
    std::vector<std::string> files() const {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "stderr.txt") v.push_back(e.path().filename().string());
        return v;
    }
};
