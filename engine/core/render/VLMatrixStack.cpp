/*
 * Keeps three stacks of matrices and a pointer to the one in use, and turns push, pop, load and
 * multiply calls into work on that stack's top matrix. The state is built by the first operation
 * that asks for it and lives until vmGLFreeAll empties its slot. Modes pick a stack by constant.
 */
#include "engine/core/render/VLMatrixStack.h"

#include "platform/core/Log.h"

#include <optional>
#include <vector>

namespace {

// Room for 30 matrices at first and 50 more at each growth, so that pushes never allocate in a frame once
// the deepest tree has been visited.
constexpr std::size_t initialCapacity = 30;
constexpr std::size_t growth = 50;

class MatrixStack {
public:
    MatrixStack() {
        _matrices.reserve(initialCapacity);
        _matrices.emplace_back();
    }
    void push(const vmMat4& m) {
        if (_matrices.size() == _matrices.capacity())
            _matrices.reserve(_matrices.capacity() + growth);
        _matrices.push_back(m);
    }
    bool pop() {
        if (_matrices.size() <= 1)
            return false;
        _matrices.pop_back();
        return true;
    }
    // The reference points into the vector's storage, so a push that grows the vector leaves it
    // dangling.
    vmMat4& top() { return _matrices.back(); }

private:
    std::vector<vmMat4> _matrices;
};

struct MatrixState {
    // current points into this same object; a copy would still point at the stacks of the one it
    // was copied from.
    MatrixState() = default;
    MatrixState(const MatrixState&) = delete;
    MatrixState& operator=(const MatrixState&) = delete;

    MatrixStack modelView, projection, texture;
    MatrixStack* current = &modelView;
};

// The one process-wide matrix state; empty until the first operation and after vmGLFreeAll.
std::optional<MatrixState>& stateSlot() {
    static std::optional<MatrixState> state;
    return state;
}

MatrixState& state() {
    std::optional<MatrixState>& slot = stateSlot();
    if (!slot)
        slot.emplace();
    return *slot;
}

MatrixStack* stackForMode(MatrixState& s, int mode) {
    switch (mode) {
    case VM_GL_MODELVIEW:
        return &s.modelView;
    case VM_GL_PROJECTION:
        return &s.projection;
    case VM_GL_TEXTURE:
        return &s.texture;
    default:
        return nullptr;
    }
}

} // namespace

void vmGLMatrixMode(int mode) {
    MatrixState& s = state();
    if (MatrixStack* stack = stackForMode(s, mode))
        s.current = stack;
}

void vmGLPushMatrix() {
    MatrixStack& stack = *state().current;
    // Copied out first: push may reallocate before it appends, and a reference to the old top
    // would then be read after its storage is gone.
    const vmMat4 top = stack.top();
    stack.push(top);
}

void vmGLPopMatrix() {
    if (!state().current->pop())
        platform::Log::warning("matrix stack: pop without a matching push ignored");
}

void vmGLLoadIdentity() {
    vmMat4Identity(&state().current->top());
}

void vmGLMultMatrix(const vmMat4* m) {
    vmMat4& top = state().current->top();
    vmMat4Multiply(&top, &top, m);
}

void vmGLTranslatef(float x, float y, float z) {
    vmMat4 translation;
    vmMat4Translation(&translation, x, y, z);
    vmGLMultMatrix(&translation);
}

void vmGLGetMatrix(int mode, vmMat4* out) {
    MatrixState& s = state();
    // An unknown mode leaves *out as the caller had it.
    if (MatrixStack* stack = stackForMode(s, mode))
        *out = stack->top();
}

void vmGLFreeAll() {
    stateSlot().reset();
}
