#pragma once
// A fresh folder under the system's temporary folder, named after the
// running test and removed with its contents at the end. With `enter` the
// test runs inside it (the game's relative data paths then point into it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix, bool enter = false)
    {
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
        if (enter) {
            previous_ = fs::current_path();
            fs::current_path(path_);
        }
    }
    ~TempFolder()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (!previous_.empty())
            fs::current_path(previous_, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace testsupport
