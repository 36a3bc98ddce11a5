#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <span>
#include <vector>

class RacerInfo;
class VLClippingNode;
class VLLabelBMFont;
class VLNode;
class VLSpriteBatchNode;

// A table: a chequered background of cells split by thin black lines, and one node per cell (labels or
// sprites) at the cell's centre. The table is rendered once into textures and shown as sprites, so that a
// results table costs a draw or two a frame. The begin-race and end-race screens list the racers with it,
// the mode menus their statistics.
//
// A texture holds the rows that fit into the maximum texture height; a longer table is rendered into as
// many textures as its rows need, stacked, so that every row shows and the grid's size is the table's.
//
// Row heights count from the top, like the nodes: row 0 is the highest. The background of a texture is
// built from its bottom row up, so with unequal heights each node still sits in its own cell. The chequer
// starts with the light grey in the bottom-left cell of the table.
class WKLGrid : public VLSprite {
public:
    static constexpr int kMaxTextureHeight = 1024;
    static constexpr const char* kFont = "zozazFontLarge2.fnt";
    static constexpr const char* kSheet = "window.plist";
    static constexpr const char* kSheetImage = "window.png";
    static constexpr const char* kBoatSheet = "boats.plist";
    static constexpr const char* kBoatSheetImage = "boats.png";
    static constexpr const char* kCellFrame = "center.png";
    static constexpr unsigned kBatchCapacity = 8;
    static constexpr vlColor3B kEvenCellColor{170, 170, 170};
    static constexpr vlColor3B kOddCellColor{85, 85, 85};
    static constexpr vlColor3B kLineColor{0, 0, 0};
    // A line is this fraction of the cell frame thick.
    static constexpr float kLineScale = 0.1f;
    static constexpr vlColor3B kTitleColor{255, 255, 0};
    static constexpr vlColor3B kPlayerNameColor{0, 150, 255};
    // The results' texts at the font's own size, the titles "pos" and "roza" a little smaller; a text is
    // shrunk only where it would overflow its cell: where its letters, whose outline fills the font's whole
    // line, would come within a device pixel of the cell's lines. On the plain phone a line of the font in
    // a row of 25 points would: there the rows' texts are scaled down to keep clear of the lines above.
    static constexpr float kTextScale = 1.0f;
    static constexpr float kSmallTitleScale = 0.95f;
    static constexpr float kRozaScale = 0.6f;
    // The device pixels a text keeps clear of its cell's lines, a little more than the one that would
    // run its outline into them.
    static constexpr float kLineClearPixels = 1.25f;

    // The results columns, the room a long name leaves in its column, and the room every other text keeps
    // from a cell's frame on each side in the treasure window; phone values, doubled on a tablet.
    struct ResultColumns {
        float pos = 35;
        float name = 160;
        float roza = 64;
        float kills = 40;
        float time = 82;
        float nameMargin = 5;
        float cellPadding = 4;
    };
    static ResultColumns resultColumns();
    // Scales a label down, never up, so that it is at most `room` points wide.
    static void fitLabel(VLLabelBMFont* label, float room);
    // The room a text has in a cell of the size: the cell less its lines and the clear pixels on each side.
    static CGSize textRoom(CGSize cell);
    // The widths of the results columns: three, or five with statistics.
    static std::vector<float> resultColumnWidths(bool withStats);

    // "window.png" and "boats.png" with their frames into the caches (once), with the pixel art's nearest
    // filtering.
    static void preloadTextures();

    WKLGrid();
    ~WKLGrid() override;

    // The designated initializer. With a fixed width (height) every column (row) takes the first entry;
    // otherwise there must be one entry per column (row). `nodes` fill the cells row by row from the top
    // (index = row x columns + column); missing ones leave their cells empty, extra ones are not shown.
    // False (logged) for a first width or height of 0, a size that is not a positive number, too few
    // sizes, a negative count, or a maximum texture height below 1. A table of no rows or no columns is an
    // empty grid of size zero.
    [[nodiscard]] bool initWithSize(std::span<const float> widths, bool fixedWidth,
                                    std::span<const float> heights, bool fixedHeight, int columns, int rows,
                                    int maxTextureHeight, std::span<VLNode* const> nodes);
    // The maximum texture height 1024.
    [[nodiscard]] bool initWithSize(std::span<const float> widths, bool fixedWidth,
                                    std::span<const float> heights, bool fixedHeight, int columns, int rows,
                                    std::span<VLNode* const> nodes);
    // The maximum texture height 1024, no nodes.
    [[nodiscard]] bool initWithSize(std::span<const float> widths, bool fixedWidth,
                                    std::span<const float> heights, bool fixedHeight, int columns, int rows);
    // Every cell of the same size; no nodes.
    [[nodiscard]] bool initWithSize(CGSize cellSize, int columns, int rows);
    [[nodiscard]] bool initWithSize(CGSize cellSize, int columns, int rows, std::span<VLNode* const> nodes);

    // The header of a results table: one row of the results columns titled "pos", "name", "roza" (and
    // "kills2", "time" with statistics), looked up in the text table, in yellow; "pos" and "roza" a little
    // smaller. A title that would overflow its column is scaled down to fit. Autoreleased; null when the
    // grid cannot be made.
    [[nodiscard]] static WKLGrid* createTitleGrid(float rowHeight, bool withStats);
    // The cells of a results table, racer after racer in the given order: "#N", the pilot's name (the
    // player's own in blue, scaled down to fit its column), the boat tinted with the racer's colour, and
    // with statistics the kills and the total time. A racer that is neither the player nor an opponent is
    // "Anonymous" with an empty boat cell; so is a null racer, whose statistics cells stay empty too. The
    // number, kills and time are scaled down where they would overflow their columns ("#10" and up in the
    // narrow first column).
    static std::vector<RefPtr<VLNode>> createGridObjectArrayFor(std::span<RacerInfo* const> racers,
                                                                bool withStats);
    // A results table of one row per racer, with the cells above.
    [[nodiscard]] bool initWithForResults(std::span<RacerInfo* const> racers, float rowHeight,
                                          bool withStats);
    // The same with cells made before.
    [[nodiscard]] bool initWithGridObj(std::span<VLNode* const> nodes, std::span<RacerInfo* const> racers,
                                       float rowHeight, bool withStats);

    // Lays a results table out in its window: `header` at the window's `margin` above `height` points of
    // rows, with a black line under it `lineWidth` longer than the header; `rows` in a clipper of their width
    // and `height` less `lineWidth`, at the margin, with a black line along its top. Both are drawn over the
    // window's frame. Answers the clipper, holding the rows (which the caller places); null when it cannot
    // be made. No header, no header line.
    static VLClippingNode* clipResultsInWindow(VLNode* window, WKLGrid* header, WKLGrid* rows, float margin,
                                               float lineWidth, float height);

    // Renders the whole table anew, texture after texture from the top, replacing the shown sprites.
    void renderGridTexture();
    // Places the nodes of the rows of the next texture at their cells' centres (within that texture) and
    // answers them.
    std::vector<VLNode*> createLabels();
    // The same for the rows from the next texture's first row up to `endRow` (excluded).
    std::vector<VLNode*> createLabels(int columns, int endRow);

    // A rectangle at the grid's position of the table's size.
    CGRect totalBoundingBox() const;

    // The rendered sprites draw the table; the grid itself draws nothing.
    void draw() override {}

    // ---- Fields
    int nbRow() const { return mNbRow; }
    int nbColumn() const { return mNbColumn; }
    bool hasFixedWidth() const { return mHasFixedWidth; }
    bool hasFixedHeight() const { return mHasFixedHeight; }
    float totalWidth() const { return mTotalWidth; }
    float totalHeight() const { return mTotalHeight; }
    // The rows of the first texture.
    int nbRowBatchGrid() const { return mNbRowBatchGrid; }
    float totalHeightPerBatch() const { return mTotalHeightPerBatch; }
    int currentStartRow() const { return mCurrentStartRow; }
    float cellWidth(int column) const;
    // Row 0 is the top row.
    float cellHeight(int row) const;
    // The top texture's sprite; null before rendering.
    VLSprite* gridSprite() const { return mGridSprites.empty() ? nullptr : mGridSprites.front().get(); }
    // Every rendered sprite, from the top.
    const std::vector<RefPtr<VLSprite>>& gridSprites() const { return mGridSprites; }
    VLSpriteBatchNode* batch() const { return mBatch.get(); }
    const std::vector<RefPtr<VLNode>>& labels() const { return mLabels; }
    const std::vector<RefPtr<VLNode>>& labelsToNode() const { return mLabelsToNode; }

private:
    // The first row after `startRow` that no longer fits into the texture begun there.
    int textureEndRow(int startRow) const;
    // The background of rows [startRow, endRow) into a new batch; sets the two totals of the texture.
    void createBatchNodeGrid(int startRow, int endRow);
    // A cell or line piece of the batch.
    void addPiece(CGPoint anchor, CGPoint position, float scaleX, float scaleY, vlColor3B color);

    std::vector<RefPtr<VLSprite>> mGridSprites;
    std::vector<float> mCellWidth;
    std::vector<float> mCellHeight;
    std::int32_t mNbRow = 0;
    std::int32_t mNbColumn = 0;
    bool mHasFixedWidth = false;
    bool mHasFixedHeight = false;
    float mTotalWidth = 0;
    float mTotalHeight = 0;
    RefPtr<VLSpriteBatchNode> mBatch;
    std::int32_t mNbRowBatchGrid = 0;
    float mTotalHeightPerBatch = 0;
    std::int32_t mCurrentStartRow = 0;
    float mMaxTextureHeight = kMaxTextureHeight;
    CGSize mReferenceSize;
    std::vector<RefPtr<VLNode>> mLabels;
    std::vector<RefPtr<VLNode>> mLabelsToNode;
};
