#pragma once

#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// A GL ES context on a small offscreen window for tests that need a real driver, with the thread's state
// cache and call counts started afresh.
class VLGLTestContext : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        _window = platform::Window::open({"test", 64, 64}, &error);
        ASSERT_TRUE(_window) << error;
        _window->makeCurrent();
        vlGLInvalidateStateCache();
        VLGLShim::resetCounts();
    }

    void TearDown() override { vlGLInvalidateStateCache(); }

    static unsigned long calls(VLGLShim::Call call) { return VLGLShim::count(call); }

    AutoreleasePool _pool;
    std::unique_ptr<platform::Window> _window;
};
