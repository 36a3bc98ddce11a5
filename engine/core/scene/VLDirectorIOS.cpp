/*
 * Puts the director's frames on screen through a GL view. Attaching a view sets the window size
 * first, because the viewport and both built-in projections are computed from it, then loads GL
 * state and matrices and connects touches to the dispatcher. Each frame makes the view's context
 * current, clears and swaps. Point conversion reads the matrices that the projection left on the
 * stacks, so it follows whichever projection is loaded. At the end the GL caches are emptied
 * before the view is let go, and without a view the per-frame GL steps do nothing.
 */
#include "engine/core/scene/VLDirectorIOS.h"

#include "engine/core/base/VLThreadBlocks.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/render/VLGLShim.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLMatrix.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirectorDelegate.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"

#include <cmath>

namespace {

// Reads the tops of both stacks at the moment of the call. Outside a visit the modelview top is
// what setProjection left; during a visit it also holds the transforms of the nodes being drawn,
// and a conversion made then would be relative to them.
vmMat4 modelViewProjection() {
    vmMat4 projection, modelView, mvp;
    vmGLGetMatrix(VM_GL_PROJECTION, &projection);
    vmGLGetMatrix(VM_GL_MODELVIEW, &modelView);
    vmMat4Multiply(&mvp, &projection, &modelView);
    return mvp;
}

} // namespace

VLDirectorIOS::VLDirectorIOS() = default;

VLDirectorIOS::~VLDirectorIOS() = default;

void VLDirectorIOS::setView(VLGLView* view) {
    if (view == _view.get())
        return;
    // Stored before anything else because the depth test, the scale update and the conversions
    // below read _view.
    _view = view;
    const CGSize points = view ? view->bounds().size : CGSize{};
    const float scale = contentScaleFactor();
    // Pixels are points times the scale: a 480 x 320 view at scale 2 makes a 960 x 640 window.
    // Detaching leaves both sizes at zero.
    setWinSize(points, {points.width * scale, points.height * scale});
    if (!view)
        return;
    createStatsLabel();
    setGLDefaultValues();
    VLConfiguration::sharedConfiguration()->dumpInfo();
    if (scale != 1.0f)
        updateContentScaleFactor();
    view->setTouchDelegate(touchDispatcher());
    touchDispatcher()->setDispatchEvents(true);
    // The platform lays a view out once it is attached; here that is now.
    view->layoutSubviews();
}

void VLDirectorIOS::setGLDefaultValues() {
    setAlphaBlending(true);
    // The test is enabled only when the view has a depth buffer.
    setDepthTest(_view && _view->depthFormat() != 0);
    // Sets the current kind again: the matrices depend on the window size, which may have changed
    // since they were loaded.
    setProjection(projection());
    glClearColor(0, 0, 0, 1);
}

void VLDirectorIOS::setAlphaBlending(bool on) {
    // Colours are expected to be already multiplied by their alpha. White at half alpha arrives as
    // 0.5, and over a background of 0.2 it gives 0.5 + 0.2 * (1 - 0.5) = 0.6.
    if (on)
        vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        vlGLBlendFunc(GL_ONE, GL_ZERO);
    VLGLShim::checkError("-[VLDirector setAlphaBlending:]", __LINE__);
}

void VLDirectorIOS::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so nodes sharing one z still cover each other in drawing order; a
        // strict comparison would drop the later ones.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    VLGLShim::checkError("-[VLDirector setDepthTest:]", __LINE__);
}

void VLDirectorIOS::setContentScaleFactor(float scale) {
    if (scale == contentScaleFactor())
        return;
    // The base goes first, since updateContentScaleFactor hands the view whatever
    // contentScaleFactor() returns by then.
    VLDirector::setContentScaleFactor(scale);
    if (_view)
        updateContentScaleFactor();
    // Which "-hd" files are looked for depends on the scale; a file looked up before the switch (the
    // statistics' digits, when the view is attached) must not pin the other density's names.
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    files->purgeCachedEntries();
    files->buildSearchResolutionsOrder();
}

void VLDirectorIOS::updateContentScaleFactor() {
    if (_view)
        _view->setContentScaleFactor(contentScaleFactor());
}

bool VLDirectorIOS::enableRetinaDisplay(bool enabled) {
    // Being at the wanted density already counts as success, whatever the screen: disabling at
    // scale 1 returns true, while enabling at scale 1 on a single-density screen returns false
    // below.
    if (contentScaleFactor() == (enabled ? 2.0f : 1.0f))
        return true;
    if (platform::DeviceProfile::current().screenScale == 1.0f)
        return false;
    // The scale setter rebuilds the file search order; the statistics' digits follow the new density.
    setContentScaleFactor(enabled ? 2.0f : 1.0f);
    createStatsLabel();
    return true;
}

void VLDirectorIOS::setViewport() {
    const CGSize pixels = winSizeInPixels();
    vlGLViewport(0, 0, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height));
}

void VLDirectorIOS::setProjection(int kind) {
    const CGSize pixels = winSizeInPixels();
    const CGSize points = winSize();
    const float scale = contentScaleFactor();
    setViewport();
    switch (kind) {
    case Projection2D: {
        vmGLMatrixMode(VM_GL_PROJECTION);
        vmGLLoadIdentity();
        vmMat4 ortho;
        // Dividing pixels by the scale makes one unit one point: 960 pixels at scale 2 span 0 to
        // 480. The origin is the lower left corner.
        vmMat4OrthographicProjection(&ortho, 0, pixels.width / scale, 0, pixels.height / scale, -1024, 1024);
        vmGLMultMatrix(&ortho);
        vmGLMatrixMode(VM_GL_MODELVIEW);
        vmGLLoadIdentity();
        break;
    }
    case Projection3D: {
        // The far plane lies at twice the eye distance, so the plane z = 0 is halfway and a node
        // can recede by zeye before it is clipped.
        const float zeye = getZEye();
        vmGLMatrixMode(VM_GL_PROJECTION);
        vmGLLoadIdentity();
        vmMat4 perspective;
        // A zero-height window has no perspective; the identity keeps the stack sound until a real size.
        if (pixels.height > 0 &&
            vmMat4PerspectiveProjection(&perspective, 60, pixels.width / pixels.height, 0.1f, zeye * 2))
            vmGLMultMatrix(&perspective);
        // Both built-in projections end in modelview mode, because the nodes' transforms are
        // multiplied onto that stack afterwards.
        vmGLMatrixMode(VM_GL_MODELVIEW);
        vmGLLoadIdentity();
        vmVec3 eye, center, up;
        // The eye hangs over the window's centre and looks straight at z = 0: for 480 x 320 points
        // it stands at (240, 160, zeye).
        vmVec3Fill(&eye, points.width / 2, points.height / 2, zeye);
        vmVec3Fill(&center, points.width / 2, points.height / 2, 0);
        vmVec3Fill(&up, 0, 1, 0);
        vmMat4 lookAt;
        vmMat4LookAt(&lookAt, &eye, &center, &up);
        vmGLMultMatrix(&lookAt);
        break;
    }
    // The delegate loads the matrices itself; without one they stay as they were, and only the
    // viewport and the recorded kind change.
    case ProjectionCustom:
        if (VLDirectorDelegate* d = delegate())
            d->updateProjection();
        break;
    default:
        break;
    }
    VLDirector::setProjection(kind);
    // Comes after the matrices and the recorded kind, so that whatever reacts to it finds both up
    // to date.
    vlNotifyProjectionChanged();
}

void VLDirectorIOS::reshapeProjection(CGSize) {
    const CGSize points = _view ? _view->bounds().size : CGSize{};
    const float scale = contentScaleFactor();
    setWinSize(points, {points.width * scale, points.height * scale});
    // Needs the sizes set just above, and runs before the delegate is told, so the delegate sees
    // the finished projection.
    setProjection(projection());
    if (VLDirectorDelegate* d = delegate())
        d->directorDidReshapeProjection(this);
}

// Turns the view point into clip coordinates from -1 to 1 with y flipped, then takes it back
// through the inverse matrix. In a 480 x 320 view, (120, 80) becomes (-0.5, 0.5), which under the
// 2-D projection is the GL point (120, 240).
CGPoint VLDirectorIOS::convertToGL(CGPoint viewPoint) const {
    if (!_view)
        return {};
    const CGSize size = _view->bounds().size;
    const vmMat4 mvp = modelViewProjection();
    vmMat4 inverse;
    // An empty view would divide by zero and a singular matrix has no inverse; both give the
    // origin.
    if (size.width <= 0 || size.height <= 0 || !vmMat4Inverse(&inverse, &mvp))
        return {};
    // Elements 14 and 15 are the z and w of the transformed origin, so this is the clip depth of
    // the plane z = 0. A perspective needs it to find where on that plane the point lies.
    const float zClip = mvp.mat[14] / mvp.mat[15];
    vmVec3 clip, gl;
    vmVec3Fill(&clip, viewPoint.x / size.width * 2 - 1, 1 - viewPoint.y / size.height * 2, zClip);
    vmVec3TransformCoord(&gl, &clip, &inverse);
    return {gl.x, gl.y};
}

// The opposite of convertToGL for points on z = 0: a clip y of 0.5 in a view 320 high gives 320 *
// (0.5 - 0.25) = 80 from the top.
CGPoint VLDirectorIOS::convertToUI(CGPoint glPoint) const {
    if (!_view)
        return {};
    const CGSize size = _view->bounds().size;
    const vmMat4 mvp = modelViewProjection();
    vmVec3 point, clip;
    vmVec3Fill(&point, glPoint.x, glPoint.y, 0);
    vmVec3TransformCoord(&clip, &point, &mvp);
    return {size.width * (clip.x * 0.5f + 0.5f), size.height * (0.5f - clip.y * 0.5f)};
}

CGPoint VLDirectorIOS::convertTouchToGL(const VLTouch* touch) const {
    return touch ? convertToGL(touch->locationInView()) : CGPoint{};
}

void VLDirectorIOS::runWithScene(VLNode* scene) {
    if (!scene) {
        VLDirector::runWithScene(scene); // refuses it with the log line
        return;
    }
    // Must precede the frame, which is what makes the pushed scene the running one.
    pushScene(scene);
    // The running thread is the main thread; from it the wait runs the frame inline.
    vlPerformBlock(
        platform::DispatchQueue::main(), [this] { drawScene(); }, true);
}

void VLDirectorIOS::end() {
    VLDirector::end();
    // GL objects go while their context still exists: the view takes the context with it.
    vlDrawFree();
    VLTextureCache::purgeSharedTextureCache();
    VLShaderCache::purgeSharedShaderCache();
    VLFileUtils::sharedFileUtils()->purgeCachedEntries();
    // A cache that still remembered deleted objects could skip binding a new one that was given
    // the same number.
    vlGLInvalidateStateCache();
    if (_view)
        VLGLShim::checkError("-[VLDirector end]", 503);
    // Last, because the purges above need the context; it also sets the window size to zero.
    setView(nullptr);
}

void VLDirectorIOS::purgeCachedData() {
    VLDirector::purgeCachedData();
    // Deleting textures needs the view's context, while the file-name entries below can go with or
    // without one.
    if (_view)
        VLTextureCache::sharedTextureCache()->removeUnusedTextures();
    VLFileUtils::sharedFileUtils()->purgeCachedEntries();
}

bool VLDirectorIOS::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (VLDirectorDelegate* d = delegate())
        return d->shouldAutorotateToInterfaceOrientation(orientation);
    return true;
}

void VLDirectorIOS::beginFrame() {
    // A view without a renderer leaves the current context unchanged.
    if (_view && _view->renderer())
        _view->renderer()->makeCurrent();
}

void VLDirectorIOS::clearFrame() {
    // Depth left over from the previous frame would reject new fragments, so it is cleared along
    // with the colour when the view has a depth buffer.
    if (_view)
        glClear(_view->depthFormat() != 0 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

void VLDirectorIOS::presentFrame() {
    if (_view)
        _view->swapBuffers();
}
