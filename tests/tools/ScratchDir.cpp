/*
 * Makes a uniquely named folder under the test temp directory and deletes it again.
 */
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "wkl-tools-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder from " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error code keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
