#pragma once

#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirector.h"

// The director with a screen: the GL view, the viewport and projections, the content scale factor (retina),
// conversion between the view's points and GL points, and the frame's GL steps (make the context current,
// clear, present).
class VLDirectorIOS : public VLDirector {
public:
    VLDirectorIOS();
    ~VLDirectorIOS() override;

    // Attaches the view: window sizes from its bounds, GL defaults, touches from the view to the touch
    // dispatcher, and a first layout. Null detaches.
    void setView(VLGLView* view);
    VLGLView* view() const override { return _view.get(); }

    void setGLDefaultValues();
    // On: premultiplied blending (ONE, ONE_MINUS_SRC_ALPHA); off: (ONE, ZERO).
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);

    void setContentScaleFactor(float scale) override;
    void updateContentScaleFactor();
    // Switches between 1 and 2 pixels per point; false when the screen has only one.
    bool enableRetinaDisplay(bool enabled);

    void setViewport() override;
    void setProjection(int projection) override;
    // The size comes from the view's bounds, not from the caller.
    void reshapeProjection(CGSize size) override;

    std::string viewPixelFormat() const override { return _view ? _view->pixelFormat() : std::string(); }
    CGPoint convertToGL(CGPoint viewPoint) const override;
    CGPoint convertToUI(CGPoint glPoint) const override;
    CGPoint convertTouchToGL(const VLTouch* touch) const;

    // Pushes the scene and draws the first frame at once on the running thread, waiting for it.
    void runWithScene(VLNode* scene) override;
    void end() override;

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // What the platform's window tells the director: shown, hidden, short of memory.
    void viewWillAppear() { startAnimation(); }
    void viewDidDisappear() { stopAnimation(); }
    void didReceiveMemoryWarning() { purgeCachedData(); }
    // Also drops the textures nobody uses and the file-name answers.
    void purgeCachedData() override;

    // ---- Older names, kept as forwarders
    [[deprecated("use setView")]] void setOpenGLView(VLGLView* view) { setView(view); }
    [[deprecated("use view")]] VLGLView* openGLView() const { return view(); }

protected:
    void beginFrame() override;
    void clearFrame() override;
    void presentFrame() override;

private:
    RefPtr<VLGLView> _view;
};
