/*
 * Covers WKLWindow, a label framed by eight border pieces round a stretched centre, from its
 * measures to the answers of its buttons. The first tests check sizes, piece positions and label
 * placement by arithmetic on the corner frame's size. The colour tests rest on the difference
 * between a window rendered once into a texture and a live one that renders on each call. The
 * later tests build confirm windows, press their buttons directly or through the window's
 * ControlProfile, and check who is told, in what order, and that the window removes itself.
 */
#include "ui/widgets/UiTest.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "ui/widgets/ControlProtocol.h"
#include "ui/widgets/Navig2DMenuContainer.h"

#include <cmath>

namespace {

using Piece = WKLWindow::Piece;

class WKLWindowTest : public UiTest {
protected:
    // The centre pixel of a texture, whose rows run bottom-up as rendered.
    static Pixel middleOf(VLTexture2D* texture) {
        const auto w = static_cast<int>(texture->pixelsWide()), h = static_cast<int>(texture->pixelsHigh());
        const std::vector<std::uint8_t> pixels = readTexture(texture->name(), w, h);
        // A failed read gives no bytes; -1 lies outside the range of a colour channel, so a
        // comparison fails instead of the index running past the vector.
        return pixels.empty() ? Pixel{-1, -1, -1, -1} : at(pixels, w, w / 2, h / 2);
    }
};

// The window's outer size is the text's size as drawn (scale 1.1), one corner frame and the room for the
// text; on a tablet the art is twice as large and so is the room.
TEST_F(WKLWindowTest, AFittedWindowIsItsLabelPlusOneCornerPlusTheTextsRoom) {
    struct Case {
        bool tablet;
        float corner;
        CGSize room;
    };
    // The phone case has to come first, because nothing in the loop undoes useTablet(). For a
    // label 100 points wide, the phone window measures 110 + 16 + 40 = 166 and the tablet one 110
    // + 32 + 80 = 222.
    for (const Case& c : {Case{false, 16, {40, 10}}, Case{true, 32, {80, 20}}}) {
        if (c.tablet)
            useTablet();
        WKLWindow* w = window({0, 0}, "Fit me, please", true, 4, 0);
        const CGSize label = w->labelText()->contentSize();
        ASSERT_GT(label.width, 0);
        const float width = label.width * 1.1f + c.corner + c.room.width;
        const float height = label.height * 1.1f + c.corner + c.room.height;
        EXPECT_NEAR(w->textureWidth(), width, 1e-3) << "tablet " << c.tablet;
        EXPECT_NEAR(w->textureHeight(), height, 1e-3) << "tablet " << c.tablet;
        // The rendered sprite is the texture's whole points.
        EXPECT_EQ(w->contentSize().width, std::floor(width));
        EXPECT_EQ(w->contentSize().height, std::floor(height));
        // Padding is added to the text's size.
        auto* padded = newAutoreleased<WKLWindow>();
        // With fitting on, the first argument is not a size but an addition to the fitted one, and
        // it may be negative: this window comes out 20 narrower and 6 taller than the one above.
        ASSERT_TRUE(padded->initWithSize({-20, 6}, 255, "Fit me, please", 1000, {0, 0}, true));
        EXPECT_NEAR(padded->textureWidth(), width - 20, 1e-3);
        EXPECT_NEAR(padded->textureHeight(), height + 6, 1e-3);
    }
}

TEST_F(WKLWindowTest, ABorderlessWindowIsItsRequestedSizeWithItsTextAtTheEdge) {
    // With no corners taking up room, the centre alone covers the 120 x 50 asked for. Text anchor
    // 0 puts the label at the top left, where a bordered window would keep 5 points off each edge.
    WKLWindow* w = window({120, 50}, "x", false, 0, WKLWindow::kStyleNoBorder);
    EXPECT_FALSE(w->hasBorder());
    for (Piece p : {Piece::BottomLeft, Piece::Bottom, Piece::BottomRight, Piece::Left, Piece::Right,
                    Piece::TopLeft, Piece::Top, Piece::TopRight})
        EXPECT_EQ(w->piece(p), nullptr);
    ASSERT_NE(w->piece(Piece::Center), nullptr);
    EXPECT_FLOAT_EQ(w->textureWidth(), 120);
    EXPECT_FLOAT_EQ(w->textureHeight(), 50);
    EXPECT_EQ(w->labelText()->position(), (CGPoint{0, 50})) << "no margin without a border";
}

// A 100 x 60 window on a phone: 16-point corners leave an inner area of 68 x 28, which the 8-point sides
// cover at scales 8.5 and 3.5, each along the outer half of the corner band.
TEST_F(WKLWindowTest, PiecesLieAlongTheOuterHalfOfTheCornerBand) {
    WKLWindow* w = window({100, 60}, "", false, 4, 0);
    struct Case {
        Piece piece;
        CGPoint position;
        float scaleX, scaleY;
    };
    // The right and top pieces sit back from the far edge by their own thickness: 92 = 100 - 8 and
    // 52 = 60 - 8 for the sides, 84 = 100 - 16 and 44 = 60 - 16 for the corners. The centre
    // reaches into the inner half of the corner band on both sides, so its scales are those of the
    // sides plus 2: 8.5 + 2 and 3.5 + 2.
    const Case cases[] = {
        {Piece::BottomLeft, {0, 0}, 1, 1},    {Piece::Bottom, {16, 0}, 8.5f, 1},
        {Piece::BottomRight, {84, 0}, 1, 1},  {Piece::Left, {0, 16}, 1, 3.5f},
        {Piece::Right, {92, 16}, 1, 3.5f},    {Piece::TopLeft, {0, 44}, 1, 1},
        {Piece::Top, {16, 52}, 8.5f, 1},      {Piece::TopRight, {84, 44}, 1, 1},
        {Piece::Center, {8, 8}, 10.5f, 5.5f},
    };
    for (const Case& c : cases) {
        VLSprite* piece = w->piece(c.piece);
        ASSERT_NE(piece, nullptr) << static_cast<int>(c.piece);
        EXPECT_EQ(piece->position(), c.position) << static_cast<int>(c.piece);
        EXPECT_FLOAT_EQ(piece->scaleX(), c.scaleX) << static_cast<int>(c.piece);
        EXPECT_FLOAT_EQ(piece->scaleY(), c.scaleY) << static_cast<int>(c.piece);
        EXPECT_EQ(piece->anchorPoint(), (CGPoint{0, 0}));
    }
    EXPECT_FLOAT_EQ(w->textureWidth(), 100);
    EXPECT_FLOAT_EQ(w->textureHeight(), 60);
    EXPECT_EQ(w->piece(Piece::Band), nullptr);
    // A header's band and line span the centre, so that no gap shows beside them in a see-through window.
    for (const int style : {WKLWindow::kStyleHeader, WKLWindow::kStyleFooter}) {
        WKLWindow* banded = window({100, 60}, "", false, 4, style);
        for (const Piece p : {Piece::Band, Piece::Line}) {
            // A style may come without the line, so a missing piece is passed over here; the band
            // is required of both styles after the loop.
            const VLSprite* piece = banded->piece(p);
            if (!piece)
                continue;
            EXPECT_FLOAT_EQ(piece->position().x, 8) << style;
            EXPECT_FLOAT_EQ(piece->scaleX(), 10.5f) << style;
        }
        EXPECT_NE(banded->piece(Piece::Band), nullptr) << style;
    }

    // A size smaller than the corners leaves no inner area: the corners meet.
    WKLWindow* tiny = window({10, 10}, "", false, 4, 0);
    // The inner width would be 10 - 32, which is negative. The scale stops at 0 instead of
    // mirroring the piece, and the window grows to its two 16-point corners, 32.
    EXPECT_FLOAT_EQ(tiny->piece(Piece::Bottom)->scaleX(), 0);
    EXPECT_FLOAT_EQ(tiny->textureWidth(), 32);
}

TEST_F(WKLWindowTest, TheTextAnchorPlacesTheLabelInAThreeByThreeGrid) {
    // 120 x 60 with a border: margin 5, left-text indent 3.
    struct Case {
        int anchor;
        CGPoint labelAnchor;
        CGPoint position;
    };
    // The anchor counts row by row from the top left: the column is anchor % 3, the row anchor /
    // 3. The label's own anchor point follows its cell, so text grows away from the edge it lies
    // against. Only cell 3, left and vertically centred, gets the indent, x = 5 + 3 = 8; cells 0
    // and 6 keep the plain margin.
    const Case cases[] = {
        {0, {0, 1}, {5, 55}},    {1, {0.5f, 1}, {60, 55}},    {2, {1, 1}, {115, 55}},
        {3, {0, 0.5f}, {8, 30}}, {4, {0.5f, 0.5f}, {60, 30}}, {5, {1, 0.5f}, {115, 30}},
        {6, {0, 0}, {5, 5}},     {7, {0.5f, 0}, {60, 5}},     {8, {1, 0}, {115, 5}},
    };
    for (const Case& c : cases) {
        auto* w = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(w->initWithSize({120, 60}, 255, "ab", 1000, {2, -1}, false, c.anchor));
        EXPECT_EQ(w->labelText()->anchorPoint(), c.labelAnchor) << c.anchor;
        // The offset is added on top of the cell's position: for anchor 4 the label ends at {62,
        // 29}.
        EXPECT_EQ(w->labelText()->position(), (c.position + CGPoint{2, -1})) << c.anchor;
    }
    // Outside the grid the label stays where it was made, offset and all, also when laid out again.
    for (int anchor : {-1, 9}) {
        auto* w = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(w->initWithSize({120, 60}, 255, "ab", 1000, {2, -1}, false, anchor));
        w->changeString("abc");
        EXPECT_EQ(w->labelText()->position(), (CGPoint{0, 0})) << anchor;
        EXPECT_EQ(w->labelText()->anchorPoint(), (CGPoint{0.5f, 0.5f})) << anchor;
    }
}

// Without the corner frame there is no measure for the pieces: every scale is 0, never a division by 0.
// A text too wide for a window of a set size is drawn smaller, and then keeps a gap from the corners on
// either side: a career entry's "Licenses" stood against them. A text that fits keeps its scale.
TEST_F(WKLWindowTest, ATextTooWideIsDrawnSmallerClearOfTheCorners) {
    for (const bool tablet : {false, true}) {
        if (tablet)
            useTablet();
        const float k = tablet ? 2 : 1;
        const float gap = WKLWindow::deviceConstants().textCornerGap;
        EXPECT_EQ(gap, 2 * k);
        for (const char* text : {"Licenses", "Training", "A name far too long for it"}) {
            SCOPED_TRACE(std::string(text) + (tablet ? " tablet" : ""));
            WKLWindow* w = window({132 * k, 45 * k}, text, false, 4, WKLWindow::kStyleLive);
            const VLLabelBMFont* label = w->labelText();
            // contentSize leaves the scale out, so the drawn width is the product. Anchor 4
            // centres the label on its position, which puts the left edge half that width before
            // it.
            const float drawn = label->contentSize().width * label->scaleX();
            const float left = label->position().x - drawn / 2;
            const CGRect corner = w->piece(Piece::BottomLeft)->boundingBox();
            EXPECT_GE(left, corner.maxX() + gap - 1e-3f);
            EXPECT_LE(left + drawn, w->textureWidth() - corner.size.width - gap + 1e-3f);
        }
        // Shrinking must touch only text that needs it: a short word in a window of the same size
        // keeps the usual scale.
        EXPECT_FLOAT_EQ(window({132 * k, 45 * k}, "Race", false, 4, 0)->labelText()->scale(),
                        WKLWindow::kLabelScale);
    }
}

TEST_F(WKLWindowTest, WithoutTheCornerFrameThePiecesHaveNoScale) {
    WKLWindow* w = window({100, 60}, "ab", false, 4, WKLWindow::kStyleHeader);
    // The window is built first, so its pieces exist; taking the frame out of the shared cache
    // then leaves the next layout, set off by changeString, without its unit of measure.
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("bottom_left_corner2.png");
    w->changeString("abc");
    for (Piece p : {Piece::Bottom, Piece::Left, Piece::Center, Piece::Band, Piece::Line}) {
        ASSERT_NE(w->piece(p), nullptr);
        EXPECT_TRUE(std::isfinite(w->piece(p)->scaleX()) && std::isfinite(w->piece(p)->scaleY()));
    }
    EXPECT_FLOAT_EQ(w->piece(Piece::Bottom)->scaleX(), 0);
    EXPECT_FLOAT_EQ(w->piece(Piece::Left)->scaleY(), 0);
    // The centre's scale is that of the sides plus 2, and here the sides have 0.
    EXPECT_FLOAT_EQ(w->piece(Piece::Center)->scaleX(), 2);
    EXPECT_FLOAT_EQ(w->textureWidth(), 32) << "the corners alone";
}

// A bundle without the sheet still gives the window and its text, with no piece and no size.
TEST_F(WKLWindowTest, WithoutTheSheetAWindowIsItsTextAlone) {
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    // The lookup sends both sheet files to names that do not exist. Lookups are cached, so the
    // cache is purged after the change and again once it is undone.
    files->setFilenameLookup(
        {{"window.plist", "no-such-window.plist"}, {"window.png", "no-such-window.png"}});
    files->purgeCachedEntries();
    auto* w = newAutoreleased<WKLWindow>();
    const bool made = w->initConfirmWindowWithTxt("Still here", 4, WKLWindow::kStyleYesNo, {1, 2, 3},
                                                  {4, 5, 6}, [](bool) {});
    // The lookup is put back before the result is asserted: a failing ASSERT returns at once, and
    // the shared file utilities would then keep the broken names for later tests.
    files->setFilenameLookup({});
    files->purgeCachedEntries();
    ASSERT_TRUE(made);
    for (Piece p : {Piece::BottomLeft, Piece::Top, Piece::Center})
        EXPECT_EQ(w->piece(p), nullptr);
    EXPECT_EQ(w->labelText()->string(), "Still here");
    EXPECT_FLOAT_EQ(w->textureWidth(), 0);
    EXPECT_EQ(buttons(w).size(), 2u) << "the answers can still be given";
}

// The band is the centre's colour at two thirds, truncated, for a header and a footer alike; a window
// without a band has none to colour.
TEST_F(WKLWindowTest, RecolouringTheCentreRecoloursTheBandAtTwoThirds) {
    for (int style : {WKLWindow::kStyleHeader, WKLWindow::kStyleFooter, WKLWindow::kStyleLive}) {
        WKLWindow* w = window({100, 80}, "", false, 4, style);
        // The fraction is dropped: two thirds of 200 is 133.3 and gives 133, 99 gives 66 and 3
        // gives 2. The default centre {129, 19, 235} becomes {86, 12, 156} the same way. In the
        // live style there is no band, and the call has to cope with that.
        w->recolorCenter({200, 99, 3});
        EXPECT_EQ(w->piece(Piece::Center)->color(), (vlColor3B{200, 99, 3}));
        if (style == WKLWindow::kStyleLive) {
            EXPECT_EQ(w->piece(Piece::Band), nullptr);
            continue;
        }
        EXPECT_EQ(w->piece(Piece::Band)->color(), (vlColor3B{133, 66, 2})) << style;
        w->resetColors();
        EXPECT_EQ(w->piece(Piece::Band)->color(), (vlColor3B{86, 12, 156})) << "the default centre, darkened";
    }
    WKLWindow* header = window({100, 80}, "", false, 4, WKLWindow::kStyleHeader);
    EXPECT_EQ(header->piece(Piece::Line)->color(), WKLWindow::kLineColor);
    EXPECT_FLOAT_EQ(header->piece(Piece::Line)->scaleY(), 0.1f);
}

// A rendered window shows the frame it was made with; a live one renders its current look on each call.
TEST_F(WKLWindowTest, ARenderedWindowKeepsItsTextureAndALiveOneRendersAnew) {
    WKLWindow* rendered = window({40, 40}, "", false, 4, 0);
    VLTexture2D* texture = rendered->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(rendered->flipY());
    const Pixel before = middleOf(texture);
    // The centre's default colour, with 2 steps of slack for rendering. The comparison after the
    // recolouring is exact, since the texture must not have been drawn again.
    EXPECT_TRUE(near(before, {129, 19, 235, 255}, 2)) << describe(before);
    rendered->recolorCenter({0, 255, 0});
    rendered->recolorCorners({0, 0, 0});
    EXPECT_EQ(rendered->texture(), texture);
    EXPECT_EQ(middleOf(texture), before);

    WKLWindow* live = window({40, 40}, "", false, 4, WKLWindow::kStyleLive);
    EXPECT_EQ(live->contentSize(), (CGSize{40, 40}));
    // Held by reference so that the window's next render cannot free it. The address of a freed
    // texture could be given to the new one, and the two pointers would then compare equal.
    const RefPtr<VLTexture2D> first(live->texture());
    ASSERT_TRUE(first);
    EXPECT_TRUE(near(middleOf(first.get()), {129, 19, 235, 255}, 2));
    live->recolorCenter({0, 255, 0});
    VLTexture2D* second = live->texture();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_TRUE(near(middleOf(second), {0, 255, 0, 255}, 2)) << describe(middleOf(second));
}

TEST_F(WKLWindowTest, ALiveWindowPutsItsOpacityOnItsPiecesAndLabel) {
    WKLWindow* live = window({60, 40}, "hi", false, 4, WKLWindow::kStyleLive);
    live->setOpacity(90);
    EXPECT_EQ(live->displayedOpacity(), 90);
    for (Piece p : {Piece::BottomLeft, Piece::Top, Piece::Center})
        EXPECT_EQ(live->piece(p)->opacity(), 90);
    EXPECT_EQ(live->labelText()->displayedOpacity(), 90);
}

// ---- Buttons

TEST_F(WKLWindowTest, TheStyleChoosesTheButtons) {
    struct Case {
        int style;
        std::vector<std::string> texts;
    };
    // The style is a set of bits. With both Ok and Yes/No set, Ok wins and stands alone; with
    // neither, there are no buttons and no container for the controller to move in.
    const Case cases[] = {
        {WKLWindow::kStyleOk, {"Ok"}},
        {WKLWindow::kStyleYesNo, {"Yes", "No"}},
        {WKLWindow::kStyleOk | WKLWindow::kStyleYesNo, {"Ok"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        auto* w = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(
            w->initConfirmWindowWithTxt("Sure?", 0, c.style, {255, 255, 0}, {0, 0, 255}, [](bool) {}));
        std::vector<std::string> texts;
        for (VLMenuItemSprite* item : buttons(w))
            texts.push_back(buttonText(item));
        EXPECT_EQ(texts, c.texts) << c.style;
        EXPECT_EQ(w->textAnchor(), 4) << "a confirm window's text is always centred";
        EXPECT_EQ(w->navigButton() != nullptr, !c.texts.empty()) << c.style;
    }
}

TEST_F(WKLWindowTest, YesAndNoHangUnderTheWindowsCorners) {
    useTablet();
    auto* w = newAutoreleased<WKLWindow>();
    ASSERT_TRUE(
        w->initConfirmWindowWithTxt("Sure?", 4, WKLWindow::kStyleYesNo, {1, 2, 3}, {4, 5, 6}, [](bool) {}));
    const std::vector<VLMenuItemSprite*> items = buttons(w);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->contentSize(), (CGSize{200, 80})) << "100 x 40 on a phone";
    // A top-left anchor at the window's lower left corner makes Yes hang below the window; No
    // mirrors it from the lower right corner, at the full content width.
    EXPECT_EQ(items[0]->anchorPoint(), (CGPoint{0, 1}));
    EXPECT_EQ(items[0]->position(), (CGPoint{0, 0}));
    EXPECT_EQ(items[1]->anchorPoint(), (CGPoint{1, 1}));
    EXPECT_EQ(items[1]->position(), (CGPoint{w->contentSize().width, 0}));
    // The unpressed look is a live window, so a later change of its colours, such as the
    // controller's highlight, can show. No has red corners of its own, while its sides take the
    // second colour given to the init.
    auto* no = dynamic_cast<WKLWindow*>(items[1]->normalImage());
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(no->isLive());
    EXPECT_EQ(no->piece(Piece::TopLeft)->color(), (vlColor3B{255, 0, 0}));
    EXPECT_EQ(no->piece(Piece::Top)->color(), (vlColor3B{4, 5, 6}));
    auto* pressed = dynamic_cast<VLSprite*>(items[1]->selectedImage());
    ASSERT_NE(pressed, nullptr);
    // The pressed look is a rendered sprite, whose rows run bottom-up and so need the flip.
    EXPECT_TRUE(pressed->flipY());
    EXPECT_EQ(pressed->opacity(), 128);
}

TEST_F(WKLWindowTest, PressingAButtonAnswersTheBlockAndRemovesTheWindow) {
    for (const std::size_t index : {0u, 1u}) {
        std::vector<bool> answers;
        auto* w = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(w->initConfirmWindowWithTxt("Sure?", 4, WKLWindow::kStyleYesNo, {1, 2, 3}, {4, 5, 6},
                                                [&](bool yes) { answers.push_back(yes); }));
        root->addChild(w);
        buttons(w)[index]->activate();
        EXPECT_EQ(answers, std::vector<bool>{index == 0}) << "Yes answers YES, No answers NO";
        EXPECT_EQ(w->parent(), nullptr);
    }
}

// A screen that opened a window: it notes the take-over and the answers.
class Screen : public VLNode, public ControlProtocol {
public:
    void setupControllerForLayer() override { calls.push_back("setup"); }
    // The text tells whether a node came along, so the expected answers also check that the window
    // passes a null node.
    void answer(VLNode* node, int data) {
        calls.push_back((node ? "node " : "answer ") + std::to_string(data));
    }
    std::vector<std::string> calls;
};

TEST_F(WKLWindowTest, TheTargetTakesTheControllerBackAndGetsTheButtonsData) {
    struct Case {
        int style;
        std::size_t button;
        std::vector<std::string> calls;
    };
    // The order differs by style: Yes and No give the controller back first and then call the
    // target, with 1 or 2, while Ok calls the target with 0 and only then gives the controller
    // back.
    const Case cases[] = {
        {WKLWindow::kStyleYesNo, 0, {"setup", "answer 1"}},
        {WKLWindow::kStyleYesNo, 1, {"setup", "answer 2"}},
        {WKLWindow::kStyleOk, 0, {"answer 0", "setup"}},
    };
    for (const Case& c : cases) {
        auto* screen = newAutoreleased<Screen>();
        auto* w = newAutoreleased<WKLWindow>();
        ASSERT_TRUE(
            w->initConfirmWindowWithTxt("Sure?", 4, c.style, {1, 2, 3}, {4, 5, 6}, screen, &Screen::answer));
        screen->addChild(w);
        buttons(w)[c.button]->activate();
        EXPECT_EQ(screen->calls, c.calls) << c.style << " " << c.button;
        EXPECT_EQ(w->parent(), nullptr);
    }
}

TEST_F(WKLWindowTest, ATargetGoneBeforeThePressIsNotCalled) {
    // This is the only reference the test holds, and the window hangs on root instead of on the
    // screen, so clearing it ends the target while the window stays open.
    RefPtr<Screen> screen = RefPtr<Screen>::make();
    auto* w = newAutoreleased<WKLWindow>();
    ASSERT_TRUE(w->initConfirmWindowWithTxt("Sure?", 4, WKLWindow::kStyleYesNo, {1, 2, 3}, {4, 5, 6},
                                            screen.get(), &Screen::answer));
    root->addChild(w);
    EXPECT_TRUE(screen->calls.empty());
    // Were the window to call the target now, the sanitizer would see it.
    screen = nullptr;
    buttons(w)[0]->activate();
    EXPECT_EQ(w->parent(), nullptr) << "the window still closes";
}

// ---- The controller

// Directions move the highlight over "Yes" and "No" (one row, wrapping), A presses; releases and other
// buttons do nothing.
TEST_F(WKLWindowTest, TheWindowsProfileMovesOnDirectionsAndPressesOnA) {
    // Set before the window is made and added, since the first button is expected to be lit before
    // any event.
    settings()->setIsControllerActivated(true);
    std::vector<bool> answers;
    auto* w = newAutoreleased<WKLWindow>();
    ASSERT_TRUE(w->initConfirmWindowWithTxt("Sure?", 4, WKLWindow::kStyleYesNo, {1, 2, 3}, {4, 5, 6},
                                            [&](bool yes) { answers.push_back(yes); }));
    // On the screen, its buttons hanging below it, where a click could press them.
    w->setPosition({100, 160});
    root->addChild(w);
    // Held by reference because the window gives its profile up on exit, and the last event is
    // sent to it after that, to show that a closed window answers no more.
    const RefPtr<ControlProfile> profile(w->controlProfile());
    ASSERT_TRUE(profile);
    Navig2DMenuContainer* grid = w->navigButton();
    ASSERT_NE(grid, nullptr);
    const std::vector<VLMenuItemSprite*> items = buttons(w);
    auto highlighted = [&](std::size_t i) {
        return dynamic_cast<WKLWindow*>(items[i]->normalImage())->piece(Piece::TopLeft)->color() ==
               vlColor3B{255, 255, 255};
    };
    EXPECT_TRUE(highlighted(0)) << "a controller in use sees the first button lit";
    EXPECT_FALSE(highlighted(1));

    struct Step {
        ControlEvent event;
        int column;
    };
    // From column 0, right goes to 1, the released left is ignored, down and up wrap within the
    // single row, B is ignored, left returns to 0 and a second left wraps round to 1. The walk
    // ends on No, so the press of A below answers false.
    const Step steps[] = {
        {{true, ControlEvent::kRight}, 1}, {{false, ControlEvent::kLeft}, 1},
        {{true, ControlEvent::kDown}, 1},  {{true, ControlEvent::kUp}, 1},
        {{true, ControlEvent::kB}, 1},     {{true, ControlEvent::kLeft}, 0},
        {{true, ControlEvent::kLeft}, 1},  {{false, ControlEvent::kA}, 1},
    };
    for (const Step& step : steps) {
        profile->triggerEvent(step.event);
        EXPECT_EQ(grid->currentPosition().x, step.column) << step.event.pressed << " " << step.event.button;
    }
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(0));
    EXPECT_TRUE(answers.empty()) << "a release of A presses nothing";
    profile->triggerEvent({true, ControlEvent::kA});
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(w->parent(), nullptr);
    EXPECT_EQ(w->controlProfile(), nullptr) << "given up on exit";
    profile->triggerEvent({true, ControlEvent::kA});
    EXPECT_EQ(answers.size(), 1u);
}

} // namespace
