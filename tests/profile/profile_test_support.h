/*
 * Shared pieces of the profile tests: a fresh directory per test with
 * XDG_CONFIG_HOME pointing into it, and small file helpers.  The tests
 * themselves are in the *_test.cpp files beside this one.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "platform/platform.h"

namespace profiletest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::set<std::string> FileNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Every test gets an empty directory of its own, and the Windows directory
// ("control.ini" and other bare names) inside it.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = getenv("KELVORA_TEST_TMP");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const char* home = getenv("HOME");
        savedHome_ = home ? std::optional<std::string>(home) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }

    void TearDown() override {
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        std::error_code ignored;
        fs::permissions(windowsDir(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    fs::path windowsDir() const { return dir_ / "config" / "kelvora"; }
    fs::path controlIni() const { return windowsDir() / "control.ini"; }

    // Puts a fixture in place as "control.ini".
    void PutControlIni(const std::string& bytes) {
        fs::create_directories(windowsDir());
        WriteBytes(controlIni(), bytes);
    }

    std::string Read(const char* section, const char* key, const char* defaultText = "<default>",
                     const char* file = "control.ini") {
        char buffer[256];
        int count = GetPrivateProfileString(section, key, defaultText, buffer, sizeof buffer, file);
        EXPECT_EQ(size_t(count), strlen(buffer));
        return std::string(buffer, size_t(count));
    }

    fs::path dir_;
    std::optional<std::string> savedHome_;
};

}  // namespace profiletest
