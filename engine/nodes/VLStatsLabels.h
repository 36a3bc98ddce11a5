#pragma once

#include "engine/core/scene/VLStatsDisplay.h"
#include "platform/core/RefPtr.h"

class VLLabelAtlas;

// The director's statistics overlay: three character-map labels in the bottom-left corner, the draw calls
// of a frame ("%4lu") at the top, then seconds per frame ("%.3f"), then frames per second ("%.1f"). The
// digits come from the bundle's "fps_images" strip, the high-resolution one on retina screens.
class VLStatsLabels : public VLStatsDisplay {
public:
    // The factory for VLDirector::setStatsDisplayFactory; null (with a log line) without the digit image.
    static RefPtr<VLStatsDisplay> create();
    static constexpr const char* kTextureKey = "vl_fps_images";

    VLStatsLabels() = default;
    ~VLStatsLabels() override;
    [[nodiscard]] bool init();

    void refresh(float frameRate, float secondsPerFrame, std::uint32_t drawCalls) override;
    void draw() override;

    VLLabelAtlas* FPSLabel() const { return _fpsLabel.get(); }
    VLLabelAtlas* SPFLabel() const { return _spfLabel.get(); }
    VLLabelAtlas* drawsLabel() const { return _drawsLabel.get(); }

private:
    RefPtr<VLLabelAtlas> _fpsLabel;
    RefPtr<VLLabelAtlas> _spfLabel;
    RefPtr<VLLabelAtlas> _drawsLabel;
};
