#pragma once

#include "engine/nodes/VLBlendProtocol.h"
#include "engine/nodes/VLLayerRGBA.h"

// A layer that fills its rectangle with one colour, as one triangle strip of four coloured vertices.
// Subclasses override init() and updateColor().
class VLLayerColor : public VLLayerRGBA, public VLBlendProtocol {
public:
    // Window-sized.
    [[nodiscard]] static VLLayerColor* layerWithColor(vlColor4B color);
    [[nodiscard]] static VLLayerColor* layerWithColor(vlColor4B color, float width, float height);
    [[nodiscard]] static VLLayerColor* node();

    // Transparent black at window size.
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithColor(vlColor4B color);
    // The designated initialiser; negative or non-finite sizes are refused with a log line.
    [[nodiscard]] virtual bool initWithColor(vlColor4B color, float width, float height);

    void setContentSize(CGSize size) override;
    void changeWidth(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    void setColor(vlColor3B color) override;
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedColor(vlColor3B parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    vlBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(vlBlendFunc blendFunc) override { _blendFunc = blendFunc; }

    // In the order (0, 0), (width, 0), (0, height), (width, height).
    const vlVertex2F* squareVertices() const { return _squareVertices; }
    const vlColor4F* squareColors() const { return _squareColors; }

    void draw() override;

protected:
    // Every vertex takes the displayed colour and opacity.
    virtual void updateColor();
    vlColor4F* squareColorsForUpdate() { return _squareColors; }

private:
    vlVertex2F _squareVertices[4];
    vlColor4F _squareColors[4];
    vlBlendFunc _blendFunc;
};
