#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <GLES2/gl2.h>
#include <string>
#include <vector>

class VLGLProgram;
class VLGrabber;
class VLNode;
class VLTexture2D;

// The picture of a node printed on a mesh. While the grid is active, the node's visit draws the node and
// its children into the grid's texture between beforeDraw() and afterDraw(), which then draws that texture
// as the mesh that grid actions move. The two meshes (continuous and tiled) derive from this class.
class VLGridBase : public Ref {
public:
    ~VLGridBase() override;

    // False (with a log line) for a size that is not at least 1 x 1 or that the mesh cannot index, or a
    // missing texture.
    [[nodiscard]] virtual bool initWithSize(CGSize size, VLTexture2D* texture, bool flipped);
    // A transparent texture of the screen's pixel size rounded up to powers of two; false when it cannot
    // be made.
    [[nodiscard]] bool initWithSize(CGSize size);

    bool isActive() const { return _active; }
    // Switching a grid off puts the director's projection back.
    virtual void setActive(bool active);
    int reuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    CGSize gridSize() const { return _gridSize; }
    CGPoint step() const { return _step; }
    void setStep(CGPoint step) { _step = step; }
    VLTexture2D* texture() const { return _texture.get(); }
    void setTexture(VLTexture2D* texture);
    VLGrabber* grabber() const { return _grabber.get(); }
    void setGrabber(VLGrabber* grabber);
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // Rebuilds the mesh when the flag changes.
    void setIsTextureFlipped(bool flipped);
    VLGLProgram* shaderProgram() const { return _shaderProgram; }
    void setShaderProgram(VLGLProgram* program) { _shaderProgram = program; }

    virtual void beforeDraw();
    virtual void afterDraw(VLNode* target);
    void set2DProjection();

    // Supplied by the meshes; the base throws VLException "GridBase".
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

    std::string description() const override;

protected:
    VLGridBase();
    virtual const char* className() const { return "VLGridBase"; }
    // Whether the mesh can index a grid of this size with 16-bit indices.
    virtual bool acceptsSize(CGSize size) const;
    // Draws a mesh of three-float positions and two-float texture coordinates as indexed triangles with the
    // grid's program; nothing without a program or indices.
    void drawMesh(const void* vertices, const void* texCoordinates, const std::vector<GLushort>& indices);
    // Counts one reuse down; true when there was one, and the moved mesh is to become the original.
    bool takeReuse();

    template <class T>
    [[nodiscard]] static T* make(CGSize size) {
        T* grid = new T();
        if (!grid->initWithSize(size)) {
            grid->release();
            return nullptr;
        }
        grid->autorelease();
        return grid;
    }
    template <class T>
    [[nodiscard]] static T* make(CGSize size, VLTexture2D* texture, bool flipped) {
        T* grid = new T();
        if (!grid->initWithSize(size, texture, flipped)) {
            grid->release();
            return nullptr;
        }
        grid->autorelease();
        return grid;
    }

private:
    bool _active = false;
    int _reuseGrid = 0;
    CGSize _gridSize;
    CGPoint _step;
    RefPtr<VLTexture2D> _texture;
    RefPtr<VLGrabber> _grabber;
    bool _isTextureFlipped = false;
    // The shader cache owns it.
    VLGLProgram* _shaderProgram = nullptr;
    int _directorProjection = 0;
};
