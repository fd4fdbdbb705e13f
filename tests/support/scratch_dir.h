// A folder of its own for each test, under GoogleTest's temporary folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zau_test {

class ScratchDir {
public:
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zau_") + info->test_suite_name() + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // A random part keeps apart the same test run from several builds at once.
        name += "_" + std::to_string(std::random_device{}());
        path_ = (std::filesystem::path(testing::TempDir()) / name).string();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path() const { return path_; }
    std::string path(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

    // Writes a file of the bytes into the folder; returns its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return file(name, std::string(bytes.begin(), bytes.end()));
    }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            list.push_back(entry.path().filename().string());
        }
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    std::string path_;
};

}  // namespace zau_test
