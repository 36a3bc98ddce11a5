/*
 * Draws a table of cells into textures and shows those as sprites, so the cell nodes themselves
 * are not added to the scene here. The initWithSize overloads end in the longest one, which checks
 * and stores the sizes before renderGridTexture draws the rows in runs that fit a texture. For
 * each run createBatchNodeGrid must come first: it lays the background and sets the run's height,
 * from which createLabels places the cells. The results methods turn racers into cells, row by
 * row, and feed them to the same path; clipResultsInWindow then puts a table into a window.
 */
#include "ui/widgets/WKLGrid.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/RacerInfo.h"
#include "career/GlobalDataManager.h"
#include "career/Pilot.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <cmath>
#include <mutex>

namespace {

bool isPositiveSize(float value) {
    return std::isfinite(value) && value > 0;
}

// A label of the grid's font at its own size; null (logged) when the font cannot be read.
VLLabelBMFont* gridLabel(const std::string& text) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString(text, WKLGrid::kFont);
    if (!label)
        platform::Log::error("WKLGrid: the font %s cannot be read", WKLGrid::kFont);
    else
        label->setScale(WKLGrid::kTextScale);
    return label;
}

// Scales a label down, never up, so that it is at most `room` points tall.
void fitLabelHeight(VLLabelBMFont* label, float room) {
    if (!label)
        return;
    const float height = label->contentSize().height * label->scaleY();
    // Scales from the current scale, so a label already narrowed by fitLabel only gets smaller: 30
    // points tall in a room of 24 means a factor of 0.8. A room of 0 or less leaves the label
    // alone instead of making it vanish or flip.
    if (height > room && height > 0 && room > 0)
        label->setScale(label->scaleY() * room / height);
}

// What stands in a cell that shows nothing, so that the cells after it keep their places.
VLNode* emptyCell() {
    return VLNode::node();
}

std::string playerName() {
    // The lock covers the lookup and the reading of the name; the returned string is built before
    // the lock is released.
    std::lock_guard lock(GlobalDataManager::careerLock());
    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    return player ? player->name() : platform::Localization::localized("Anonymous");
}

// The picture's frame name comes from the racer's boat type and its tint from the racer. A racer
// without a boat or its stats, or a frame that is not found, gives an empty cell, not null, so the
// row keeps its number of cells.
VLNode* boatCell(const RacerInfo& racer) {
    RacerInfo::RozaRef* roza = racer.getRozaRef();
    RozaStats* stats = roza ? roza->stats() : nullptr;
    if (!stats)
        return emptyCell();
    const std::string frame = RozaStats::spriteNameForRozaType(stats->rozaInfos().rozaType);
    VLSprite* boat = VLSprite::spriteWithSpriteFrameName(frame);
    if (!boat) {
        platform::Log::error("WKLGrid: no boat picture %s in %s", frame.c_str(), WKLGrid::kBoatSheet);
        return emptyCell();
    }
    boat->setColor(racer.color());
    boat->setScale(WKLGrid::kRozaScale);
    return boat;
}

// The size of a column or row: the one shared size when fixed, 0 outside the table.
float sizeAt(const std::vector<float>& sizes, bool fixed, int index) {
    if (sizes.empty())
        return 0;
    // With a shared size the index is not looked at, so even a row or column outside the table
    // gets that size.
    if (fixed)
        return sizes.front();
    return index >= 0 && static_cast<std::size_t>(index) < sizes.size()
               ? sizes[static_cast<std::size_t>(index)]
               : 0;
}

} // namespace

WKLGrid::WKLGrid() = default;
WKLGrid::~WKLGrid() = default;

WKLGrid::ResultColumns WKLGrid::resultColumns() {
    // Starts from the struct's default sizes. The margin and padding double along with the
    // columns, so the proportions stay the same on an iPad.
    ResultColumns columns;
    if (GlobalSettings::sharedInstance()->isOnIpad()) {
        columns.pos *= 2;
        columns.name *= 2;
        columns.roza *= 2;
        columns.kills *= 2;
        columns.time *= 2;
        columns.nameMargin *= 2;
        columns.cellPadding *= 2;
    }
    return columns;
}

void WKLGrid::fitLabel(VLLabelBMFont* label, float room) {
    if (!label)
        return;
    const float width = label->contentSize().width * label->scaleX();
    if (width > room && width > 0 && room > 0)
        label->setScale(label->scaleX() * room / width);
}

// Takes the grid line and a clear strip off both sides, although a cell has its lines at the top
// and left only, so that centred text stays clear of them. With a line of 2 points and a strip of
// 1, a cell 100 wide leaves 94. Callers that need one dimension pass 0 for the other and ignore
// its negative result.
CGSize WKLGrid::textRoom(CGSize cell) {
    preloadTextures();
    const VLSpriteFrame* piece = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kCellFrame);
    const CGSize line =
        piece ? CGSize{piece->originalSize().width * kLineScale, piece->originalSize().height * kLineScale}
              : CGSize{0, 0};
    // The strip is given in pixels, so it is divided by the content scale to get points: 2 pixels
    // at a scale of 2 are 1 point.
    const float clear = kLineClearPixels / vlContentScaleFactor();
    return {cell.width - 2 * (line.width + clear), cell.height - 2 * (line.height + clear)};
}

// The number of widths is also the number of columns: initWithGridObj and createTitleGrid pass its
// size on. It must match the cells per racer made by createGridObjectArrayFor, 5 with stats and 3
// without.
std::vector<float> WKLGrid::resultColumnWidths(bool withStats) {
    const ResultColumns c = resultColumns();
    if (withStats)
        return {c.pos, c.name, c.roza, c.kills, c.time};
    return {c.pos, c.name, c.roza};
}

void WKLGrid::preloadTextures() {
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // Nearest sampling keeps the small cell piece, which is stretched over whole cells, from
    // blending with what lies beside it in the sheet.
    if (VLTexture2D* texture = textures->addImage(kSheetImage))
        texture->setAliasTexParameters();
    frames->addSpriteFramesWithFile(kSheet);
    if (VLTexture2D* texture = textures->addImage(kBoatSheetImage))
        texture->setAliasTexParameters();
    frames->addSpriteFramesWithFile(kBoatSheet);
}

// ---- Creation

bool WKLGrid::initWithSize(CGSize cellSize, int columns, int rows) {
    return initWithSize(cellSize, columns, rows, {});
}

bool WKLGrid::initWithSize(CGSize cellSize, int columns, int rows, std::span<VLNode* const> nodes) {
    // The two locals serve as spans of one shared size each; the spans need to last for this call
    // only, as the sizes are copied.
    const float width = cellSize.width, height = cellSize.height;
    return initWithSize(std::span(&width, 1), true, std::span(&height, 1), true, columns, rows,
                        kMaxTextureHeight, nodes);
}

bool WKLGrid::initWithSize(std::span<const float> widths, bool fixedWidth, std::span<const float> heights,
                           bool fixedHeight, int columns, int rows) {
    return initWithSize(widths, fixedWidth, heights, fixedHeight, columns, rows, kMaxTextureHeight, {});
}

bool WKLGrid::initWithSize(std::span<const float> widths, bool fixedWidth, std::span<const float> heights,
                           bool fixedHeight, int columns, int rows, std::span<VLNode* const> nodes) {
    return initWithSize(widths, fixedWidth, heights, fixedHeight, columns, rows, kMaxTextureHeight, nodes);
}

// Refuses bad sizes before anything is drawn. On success every stored size is finite and above 0,
// which the drawing relies on. Rows that cannot be rendered are logged by renderGridTexture and do
// not make this fail. The nodes are read row by row from the top; there may be fewer than the
// table has cells, and null entries are allowed.
bool WKLGrid::initWithSize(std::span<const float> widths, bool fixedWidth, std::span<const float> heights,
                           bool fixedHeight, int columns, int rows, int maxTextureHeight,
                           std::span<VLNode* const> nodes) {
    if (!VLSprite::init())
        return false;
    if (widths.empty() || heights.empty() || widths[0] == 0 || heights[0] == 0) {
        platform::Log::error("WKLGrid: a cell of width or height 0");
        return false;
    }
    if (columns < 0 || rows < 0) {
        platform::Log::error("WKLGrid: %d columns and %d rows", columns, rows);
        return false;
    }
    // A shared size needs one entry, otherwise one per column or row. Entries beyond that count
    // are ignored: 5 widths for 3 columns use the first 3.
    const std::size_t widthCount = fixedWidth ? 1 : static_cast<std::size_t>(columns);
    const std::size_t heightCount = fixedHeight ? 1 : static_cast<std::size_t>(rows);
    if (widths.size() < widthCount || heights.size() < heightCount) {
        platform::Log::error("WKLGrid: %zu widths for %d columns and %zu heights for %d rows", widths.size(),
                             columns, heights.size(), rows);
        return false;
    }
    mCellWidth.assign(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widthCount));
    mCellHeight.assign(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heightCount));
    for (float size : mCellWidth)
        if (!isPositiveSize(size)) {
            platform::Log::error("WKLGrid: a column %g wide", static_cast<double>(size));
            return false;
        }
    for (float size : mCellHeight)
        if (!isPositiveSize(size)) {
            platform::Log::error("WKLGrid: a row %g high", static_cast<double>(size));
            return false;
        }
    if (maxTextureHeight < 1) {
        platform::Log::error("WKLGrid: a maximum texture height of %d", maxTextureHeight);
        return false;
    }
    preloadTextures();
    mHasFixedWidth = fixedWidth;
    mHasFixedHeight = fixedHeight;
    mNbColumn = columns;
    mNbRow = rows;
    // A caller can lower the limit but not raise it above kMaxTextureHeight.
    mMaxTextureHeight = static_cast<float>(std::min(maxTextureHeight, kMaxTextureHeight));
    mLabels.assign(nodes.begin(), nodes.end());

    mTotalWidth = 0;
    for (int column = 0; column < columns; ++column)
        mTotalWidth += cellWidth(column);
    mTotalHeight = 0;
    for (int row = 0; row < rows; ++row)
        mTotalHeight += cellHeight(row);
    mCurrentStartRow = 0;
    // The end row of the first texture, which is also its number of rows because it starts at row
    // 0. It needs the row sizes, row count and height limit stored above.
    mNbRowBatchGrid = textureEndRow(0);
    renderGridTexture();
    return true;
}

bool WKLGrid::initWithForResults(std::span<RacerInfo* const> racers, float rowHeight, bool withStats) {
    // These references keep the cells alive while the plain pointers taken from them are passed
    // on. If a label could not be made the list is empty, and the table is still drawn with a row
    // per racer but without contents.
    std::vector<RefPtr<VLNode>> cells = createGridObjectArrayFor(racers, withStats);
    std::vector<VLNode*> nodes;
    nodes.reserve(cells.size());
    for (const RefPtr<VLNode>& cell : cells)
        nodes.push_back(cell.get());
    return initWithGridObj(nodes, racers, rowHeight, withStats);
}

bool WKLGrid::initWithGridObj(std::span<VLNode* const> nodes, std::span<RacerInfo* const> racers,
                              float rowHeight, bool withStats) {
    const std::vector<float> widths = resultColumnWidths(withStats);
    const float room = textRoom({0, rowHeight}).height;
    // Widths were fitted when the cells were made, but the row height is known only here. Boats
    // and empty cells fail the cast and are passed over as null.
    for (VLNode* node : nodes)
        fitLabelHeight(dynamic_cast<VLLabelBMFont*>(node), room);
    return initWithSize(widths, false, std::span(&rowHeight, 1), true, static_cast<int>(widths.size()),
                        static_cast<int>(racers.size()), nodes);
}

WKLGrid* WKLGrid::createTitleGrid(float rowHeight, bool withStats) {
    std::vector<RefPtr<VLNode>> titles;
    const char* const names[] = {"pos", "name", "roza", "kills2", "time"};
    const std::size_t count = withStats ? 5 : 3;
    const std::vector<float> widths = resultColumnWidths(withStats);
    for (std::size_t i = 0; i < count; ++i) {
        VLLabelBMFont* title = gridLabel(platform::Localization::localized(names[i]));
        if (!title)
            return nullptr;
        title->setColor(kTitleColor);
        if (i == 0 || i == 2)
            title->setScale(kSmallTitleScale);
        const CGSize room = textRoom({widths[i], rowHeight});
        fitLabel(title, room.width);
        fitLabelHeight(title, room.height);
        titles.emplace_back(title);
    }
    std::vector<VLNode*> nodes;
    for (const RefPtr<VLNode>& title : titles)
        nodes.push_back(title.get());
    auto* grid = newAutoreleased<WKLGrid>();
    if (!grid->initWithSize(widths, false, std::span(&rowHeight, 1), true, static_cast<int>(widths.size()), 1,
                            nodes))
        return nullptr;
    return grid;
}

// Stacks the header above a clipped area holding the rows, both starting at the margin. Only the
// header may be null. The rows keep the position the caller gave them, now counted from the clip
// area's lower left corner, and moving them inside the returned clipper scrolls them.
VLClippingNode* WKLGrid::clipResultsInWindow(VLNode* window, WKLGrid* header, WKLGrid* rows, float margin,
                                             float lineWidth, float height) {
    constexpr vlColor4F kBlack{0, 0, 0, 1};
    // Over the frame, which the table reaches at the margin: under it, the rivets of the bottom corner
    // pieces would lie in the last row's cells.
    constexpr int kOverFrame = 0;
    if (header) {
        header->setAnchorPoint({0, 0});
        header->setPosition({margin, height + margin});
        window->addChild(header, kOverFrame);
        if (VLDrawNode* line = VLDrawNode::node()) {
            line->drawSegmentFrom({0, 0}, {header->totalWidth() + lineWidth, 0}, 1, kBlack);
            header->addChild(line);
        }
    }
    // The area ends one line width below the header: with a height of 300 and a line of 2 it is
    // 298 tall, while the header starts at 300 above the margin. The max keeps a height smaller
    // than the line from giving a negative size.
    const CGSize clipSize{rows->totalWidth(), std::max(0.0f, height - lineWidth)};
    VLDrawNode* stencil = VLDrawNode::node();
    if (stencil) {
        // The stencil's filled area is what shows of the rows, so it has to be the exact rectangle
        // of the clip size.
        const CGPoint corners[] = {
            {0, 0}, {clipSize.width, 0}, {clipSize.width, clipSize.height}, {0, clipSize.height}};
        stencil->drawPolyWithVerts(corners, 4, {1, 1, 1, 1}, 0, {1, 1, 1, 1});
    }
    VLClippingNode* clipper = VLClippingNode::clippingNodeWithStencil(stencil);
    if (!clipper)
        return nullptr;
    clipper->setContentSize(clipSize);
    clipper->setAnchorPoint({0, 0});
    clipper->setPosition({margin, margin});
    window->addChild(clipper, kOverFrame);
    if (VLDrawNode* top = VLDrawNode::node()) {
        top->drawSegmentFrom({0, clipSize.height}, {clipSize.width, clipSize.height}, 1, kBlack);
        // Order 1 keeps this line above the rows, which are added after it.
        clipper->addChild(top, 1);
    }
    clipper->addChild(rows);
    return clipper;
}

// Makes the cells row by row: number, name and boat, then kills and time with stats. createLabels
// finds a cell by its index alone, so each racer has to add the same number of cells, with empty
// nodes where there is nothing to show. When a label cannot be made, the whole list is dropped
// rather than returned with later cells shifted.
std::vector<RefPtr<VLNode>> WKLGrid::createGridObjectArrayFor(std::span<RacerInfo* const> racers,
                                                              bool withStats) {
    preloadTextures();
    const ResultColumns columns = resultColumns();
    const float nameWidth = columns.name - columns.nameMargin;
    const float posRoom = textRoom({columns.pos, 0}).width;
    const float killsRoom = textRoom({columns.kills, 0}).width;
    const float timeRoom = textRoom({columns.time, 0}).width;
    std::vector<RefPtr<VLNode>> cells;
    int number = 0;
    for (RacerInfo* racer : racers) {
        char text[32];
        // The number is the racer's place in the list, counted from 1, and a null entry takes one
        // too.
        std::snprintf(text, sizeof text, "#%d", ++number);
        VLLabelBMFont* position = gridLabel(text);
        if (!position)
            return {};
        position->setColor(kTitleColor);
        fitLabel(position, posRoom);
        cells.emplace_back(position);

        const int type = racer ? racer->type() : 0;
        std::string name;
        if (type == RacerInfo::kTypeHero)
            name = playerName();
        else if (Pilot* pilot = type == RacerInfo::kTypeOpponent ? racer->pilotInfos() : nullptr)
            name = pilot->name();
        else
            name = platform::Localization::localized("Anonymous");
        VLLabelBMFont* label = gridLabel(name);
        if (!label)
            return {};
        fitLabel(label, nameWidth);
        if (type == RacerInfo::kTypeHero)
            label->setColor(kPlayerNameColor);
        cells.emplace_back(label);

        const bool known = type == RacerInfo::kTypeHero || type == RacerInfo::kTypeOpponent;
        cells.emplace_back(known ? boatCell(*racer) : emptyCell());

        if (withStats) {
            if (!racer) {
                // Two empty nodes stand for kills and time, so the next racer's cells still start
                // at a multiple of 5.
                cells.emplace_back(emptyCell());
                cells.emplace_back(emptyCell());
                continue;
            }
            VLLabelBMFont* kills = gridLabel(std::to_string(racer->killCount()));
            VLLabelBMFont* time = gridLabel(racer->formatTotalTime());
            if (!kills || !time)
                return {};
            fitLabel(kills, killsRoom);
            fitLabel(time, timeRoom);
            cells.emplace_back(kills);
            cells.emplace_back(time);
        }
    }
    return cells;
}

// ---- Sizes

float WKLGrid::cellWidth(int column) const {
    return sizeAt(mCellWidth, mHasFixedWidth, column);
}

float WKLGrid::cellHeight(int row) const {
    return sizeAt(mCellHeight, mHasFixedHeight, row);
}

// Returns the row after the last one that fits, so runs join without overlap: with a limit of 100
// and rows of 40, row 0 gives 2 and row 2 gives 4. Taking at least one row while any are left is
// what lets the loop in renderGridTexture end.
int WKLGrid::textureEndRow(int startRow) const {
    // A texture takes every row that fits; one taller than a texture on its own still gets one.
    float height = 0;
    int row = startRow;
    while (row < mNbRow && (row == startRow || height + cellHeight(row) <= mMaxTextureHeight))
        height += cellHeight(row++);
    return row;
}

CGRect WKLGrid::totalBoundingBox() const {
    // Uses the summed cell sizes, not the content size, which renderGridTexture cuts to whole
    // points and which leaves out rows that failed to render.
    return {position(), {mTotalWidth, mTotalHeight}};
}

// ---- Drawing

void WKLGrid::addPiece(CGPoint anchor, CGPoint position, float scaleX, float scaleY, vlColor3B color) {
    VLSprite* piece = VLSprite::spriteWithSpriteFrameName(kCellFrame);
    if (!piece)
        return;
    piece->setAnchorPoint(anchor);
    piece->setPosition(position);
    piece->setScaleX(scaleX);
    piece->setScaleY(scaleY);
    piece->setColor(color);
    mBatch->addChild(piece);
}

// Builds the background for rows startRow up to but not including endRow, in coordinates that
// start at the texture's own bottom. Both ways out set mTotalHeightPerBatch, because createLabels
// and renderGridTexture need it even when there is no background to draw.
void WKLGrid::createBatchNodeGrid(int startRow, int endRow) {
    preloadTextures();
    mBatch = VLSpriteBatchNode::batchNodeWithTexture(
        VLTextureCache::sharedTextureCache()->addImage(kSheetImage), kBatchCapacity);
    mTotalHeightPerBatch = 0;
    VLSpriteFrame* frame = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kCellFrame);
    if (!mBatch || !frame) {
        platform::Log::error("WKLGrid: no %s in %s; the table has no background", kCellFrame, kSheet);
        mBatch = nullptr;
        for (int row = startRow; row < endRow; ++row)
            mTotalHeightPerBatch += cellHeight(row);
        return;
    }
    const CGSize s = frame->originalSize();
    // From the texture's bottom row up, so that the heights meet the nodes' rows counted from the top.
    float totalHeight = 0;
    for (int row = endRow - 1; row >= startRow; --row) {
        const float h = cellHeight(row);
        // Counted over the whole table from its bottom row, so that stacked textures continue the chequer.
        const int fromBottom = mNbRow - 1 - row;
        float totalWidth = 0;
        for (int column = 0; column < mNbColumn; ++column) {
            // The frame is stretched to the cell: a frame 8 points wide in a column of 120 gets a
            // scale of 15. In a table of 10 rows, row 9 counts as 0 from the bottom and row 8 as
            // 1, so their first cells take the even and the odd colour.
            const float w = cellWidth(column);
            addPiece({0, 0}, {totalWidth, totalHeight}, w / s.width, h / s.height,
                     (fromBottom + column) % 2 ? kOddCellColor : kEvenCellColor);
            // The anchors keep a line inside its own cell, along the top and the left edge, so
            // neighbouring cells added later do not cover it. The first column gets no left line,
            // and the table has none along its right and bottom edges.
            addPiece({0, 1}, {totalWidth, totalHeight + h}, w / s.width, kLineScale, kLineColor);
            if (column > 0)
                addPiece({0, 0}, {totalWidth, totalHeight}, kLineScale, h / s.height, kLineColor);
            totalWidth += w;
        }
        totalHeight += h;
    }
    mTotalHeightPerBatch = totalHeight;
    mBatch->setAnchorPoint({0, 1});
    mBatch->setPosition({0, 0});
}

std::vector<VLNode*> WKLGrid::createLabels() {
    return createLabels(mNbColumn, textureEndRow(mCurrentStartRow));
}

// Puts each cell node at the centre of its cell in the current texture and returns those to draw.
// Rows run down from the height set by createBatchNodeGrid: two rows of 40 start at 80 and get
// their centres at 60 and 20. Null or absent cells are skipped, but their space is kept.
std::vector<VLNode*> WKLGrid::createLabels(int columns, int endRow) {
    std::vector<VLNode*> placed;
    float y = mTotalHeightPerBatch;
    for (int row = mCurrentStartRow; row < endRow && row < mNbRow; ++row) {
        const float h = cellHeight(row);
        y -= h / 2;
        float x = 0;
        for (int column = 0; column < columns; ++column) {
            const float w = cellWidth(column);
            x += w / 2;
            // The row is counted over the whole table, not within the texture: row 2, column 3 of
            // 5 columns is cell 13.
            const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                      static_cast<std::size_t>(column);
            if (index < mLabels.size() && mLabels[index]) {
                mLabels[index]->setPosition({x, y});
                placed.push_back(mLabels[index].get());
            }
            x += w / 2;
        }
        y -= h / 2;
    }
    return placed;
}

// Draws the whole table anew, dropping the sprites of an earlier run first. The cell nodes are
// drawn once into the textures, so a later change to a label does not show until this runs again.
// A table less than a point wide gets no sprites and a content size of 0.
void WKLGrid::renderGridTexture() {
    for (const RefPtr<VLSprite>& sprite : mGridSprites)
        sprite->removeFromParentAndCleanup(true);
    mGridSprites.clear();
    mCurrentStartRow = 0;
    const int width = static_cast<int>(mTotalWidth);
    float shownHeight = 0;
    // The height left under the textures made so far, which is where the next sprite's bottom
    // goes. A table 250 tall in textures of 100, 100 and 50 gives 150, 50 and 0.
    float below = mTotalHeight;
    while (mCurrentStartRow < mNbRow && width > 0) {
        const int endRow = textureEndRow(mCurrentStartRow);
        createBatchNodeGrid(mCurrentStartRow, endRow);
        const std::vector<VLNode*> placed = createLabels(mNbColumn, endRow);
        mLabelsToNode.assign(placed.begin(), placed.end());
        below -= mTotalHeightPerBatch;
        const int height = static_cast<int>(mTotalHeightPerBatch);
        VLRenderTexture* rendered = VLRenderTexture::renderTextureWithWidth(width, height);
        if (rendered) {
            rendered->begin();
            if (mBatch)
                mBatch->visit();
            // Visited after the batch so that the cells' contents lie over the background; with no
            // batch they are drawn alone.
            for (VLNode* node : placed)
                node->visit();
            rendered->end();
        }
        VLSprite* sprite = rendered ? VLSprite::spriteWithTexture(rendered->texture()) : nullptr;
        if (sprite) {
            sprite->setAnchorPoint({0, 0});
            // A render texture holds its picture upside down for a sprite, so it is flipped to
            // stand upright.
            sprite->setFlipY(true);
            // Rounded down to a whole point, since row heights may be fractions and a sprite
            // between points would blur.
            sprite->setPosition({0, std::floor(below)});
            addChild(sprite);
            mGridSprites.emplace_back(sprite);
            shownHeight += static_cast<float>(height);
        } else {
            platform::Log::error("WKLGrid: rows %d to %d cannot be rendered (%d x %d points)",
                                 mCurrentStartRow, endRow - 1, width, height);
        }
        // Moves on even when the texture failed, leaving a gap of that height, so the rows below
        // keep their places. It must come after createLabels, which starts from this row.
        mCurrentStartRow = endRow;
    }
    setContentSize(mGridSprites.empty() ? CGSize{0, 0} : CGSize{static_cast<float>(width), shownHeight});
}
