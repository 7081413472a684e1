#pragma once
// Small helpers of the configuration tests: a fresh folder per test, file
// text in and out, and a configuration-error handler that records instead of
// ending the process.

#include "engine/config/ConfigValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace configtest {

inline std::filesystem::path freshFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(NIMBRELS_BINARY_DIR) / "tests_config" /
                                      (std::string(info->test_suite_name()) + "." + info->name());
    std::error_code ignored; // a folder left read-only by an earlier run
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeText(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Installs a recording error handler for the life of the object.
class ErrorRecorder {
public:
    ErrorRecorder()
    {
        messages().clear();
        ConfigValues::setErrorHandler([](const std::string& m) { messages().push_back(m); });
    }
    ~ErrorRecorder() { ConfigValues::setErrorHandler(nullptr); }
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> m;
        return m;
    }
};

} // namespace configtest
