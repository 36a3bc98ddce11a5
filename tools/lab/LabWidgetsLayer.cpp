/*
 * Picks one gallery page from the arguments and shows it: two pages are built here, the others
 * come from their own layers' scenes. The choice sits in one static settings object, so
 * takeArguments has to run before scene() and init() read it. On the windows page the confirm
 * windows' answers meet in showAnswer; on the controls page small reporter objects print what is
 * pressed or dragged, while update compares the buttons' values every frame. A page that fails to
 * build makes init return false, and no scene results.
 */
#include "tools/lab/LabWidgetsLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "engine/actions/VLCallFuncQV.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "tools/lab/LabGameCenterLayer.h"
#include "tools/lab/LabGridsLayer.h"
#include "tools/lab/LabMenusLayer.h"
#include "tools/lab/LabProgressLayer.h"
#include "tools/lab/LabSlotsLayer.h"
#include "tools/lab/LabWidgets.h"
#include "ui/controls/TouchButton.h"
#include "ui/controls/TouchButtonSkinnedBase.h"
#include "ui/widgets/VLSlider.h"
#include "ui/widgets/VLSliderControlDelegate.h"
#include "ui/widgets/WKLWindow.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kButtonImage = "mainmenu_gamecenterbtn.png";
constexpr int kSliderTag = 100;
// The live window's colours, one a second.
constexpr std::array<vlColor3B, 4> kLiveColors{
    {{40, 140, 220}, {220, 60, 80}, {40, 170, 90}, {129, 19, 235}}};

// Lines go out at once: the lab is read as it runs, and by tests through a pipe.
// What the slider reports, as the options screen's delegate does: one object, kept alive by the slider.
class SliderReport : public Ref, public VLSliderControlDelegate {
public:
    explicit SliderReport(VLLabelBMFont* label) : _label(label) {}
    void valueChanged(float value, int tag) override {
        char text[64];
        // Two decimals: tag 100 with value 0.5 gives "SLIDER 100: 0.50" on the label and "slider
        // 100 value 0.50" in the output.
        std::snprintf(text, sizeof text, "SLIDER %d: %.2f", tag, static_cast<double>(value));
        if (VLLabelBMFont* label = _label.get())
            label->setString(text);
        std::snprintf(text, sizeof text, "slider %d value %.2f", tag, static_cast<double>(value));
        lab::report("widgets", text);
    }

private:
    // Weak, so the reporter does not keep the label alive; once the label is gone, values are
    // still printed.
    WeakRef<VLLabelBMFont> _label;
};

// Records a touch button's actions, by name.
class ButtonReport : public Ref {
public:
    explicit ButtonReport(std::string name) : _name(std::move(name)) {}
    void touched() { lab::report("widgets", _name + " touched"); }
    void released() { lab::report("widgets", _name + " released"); }

private:
    std::string _name;
};

} // namespace

LabWidgetsLayer::Settings& LabWidgetsLayer::settings() {
    // Made on the first call and shared by all later ones, which is how the chosen page gets from
    // takeArguments to init.
    static Settings chosen;
    return chosen;
}

const std::vector<std::string>& LabWidgetsLayer::pages() {
    // The error text in takeArguments and the tests in scene() and init() spell these names again.
    // A page added only here would be accepted and then show the windows page.
    static const std::vector<std::string> names{"windows", "controls", "menus",     "progress",
                                                "grids",   "slots",    "gamecenter"};
    return names;
}

bool LabWidgetsLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    if (words.empty())
        return true;
    if (words.size() > 1) {
        error = "widgets wants one page, not also '" + words[1] + "'";
        return false;
    }
    // The match is exact, so "Menus" is refused, and a refused word leaves the settings as they
    // were.
    for (const std::string& page : pages())
        if (words[0] == page) {
            settings().page = page;
            return true;
        }
    error = "widgets has the pages 'windows', 'controls', 'menus', 'progress', 'grids', 'slots' and "
            "'gamecenter', not '" +
            words[0] + "'";
    return false;
}

VLScene* LabWidgetsLayer::scene() {
    if (settings().page == "menus")
        return LabMenusLayer::scene();
    if (settings().page == "progress")
        return LabProgressLayer::scene();
    if (settings().page == "grids")
        return LabGridsLayer::scene();
    if (settings().page == "slots")
        return LabSlotsLayer::scene();
    if (settings().page == "gamecenter")
        return LabGameCenterLayer::scene();
    // "windows" and "controls" are both this layer; init() tells them apart.
    return lab::sceneWith<LabWidgetsLayer>();
}

VLLabelBMFont* LabWidgetsLayer::caption(const std::string& text, CGPoint anchor, CGPoint position,
                                        float scale) {
    // Depth 20 draws captions over the windows and buttons, which are added without a depth of
    // their own.
    VLLabelBMFont* label = lab::label(this, {255, 236, 170}, anchor, position, 20);
    if (label) {
        label->setString(text);
        // Replaces the scale the helper has just set: a factor of 1.4 gives 0.5 * 1.4 = 0.7.
        label->setScale(lab::kTextScale * scale);
    }
    return label;
}

bool LabWidgetsLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    const std::string& page = settings().page;
    lab::report("widgets", "page " + page);
    const bool built = page == "controls" ? buildControls() : buildWindows();
    // Updates start only once the page stands.
    if (built)
        scheduleUpdate();
    return built;
}

void LabWidgetsLayer::onEnter() {
    VLLayer::onEnter();
    RootViewController* root = AppDelegate::getViewController();
    // Without a root view controller the page still shows, but the pads are not looked for either.
    if (!root) {
        lab::report("widgets", "no root view controller: no keyboard or pad");
        return;
    }
    root->turniCadeOn();
    GameKitManager::sharedInstance();
    GameKitManager::launchDiscovery();
}

// ---- Windows

bool LabWidgetsLayer::buildWindows() {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    caption("WINDOWS   ARROWS OR A PAD MOVE, RETURN OR A PRESSES", {0.5f, 1},
            {screen.width / 2, screen.height - lab::points(3)});

    auto add = [&](WKLWindow* window, CGPoint anchor, CGPoint position) {
        window->setAnchorPoint(anchor);
        window->setPosition(position);
        addChild(window);
    };
    const float top = screen.height - lab::points(16);
    // The page is laid out for the phone's 480 points (doubled on a tablet), centred on wider screens.
    const float left = (screen.width - lab::points(480)) / 2;

    // The nine text anchors, each window showing its number where its anchor puts it.
    const CGSize cell{lab::points(54), lab::points(42)};
    // Three to a row: anchor 5 falls in column 2, row 1, so on a phone its left edge is 6 + 2 *
    // (54 + 4) = 122 points from `left` and its top edge 42 + 4 = 46 below `top`.
    for (int anchor = 0; anchor < 9; ++anchor) {
        auto* window = newAutoreleased<WKLWindow>();
        if (!window->initWithSize(cell, 200, std::to_string(anchor), 1000, {0, 0}, false, anchor))
            return false;
        const int column = anchor % 3, row = anchor / 3;
        add(window, {0, 1},
            {left + lab::points(6) + static_cast<float>(column) * (cell.width + lab::points(4)),
             top - static_cast<float>(row) * (cell.height + lab::points(4))});
    }

    // Header and footer bands.
    const float bandX = left + lab::points(184);
    auto* header = newAutoreleased<WKLWindow>();
    if (!header->initWithSize({lab::points(140), lab::points(64)}, 180, "HEADER", 1000, {0, 0}, false, 1,
                              WKLWindow::kStyleHeader, {255, 160, 40}, {30, 110, 200}))
        return false;
    add(header, {0, 1}, {bandX, top});
    auto* footer = newAutoreleased<WKLWindow>();
    if (!footer->initWithSize({lab::points(140), lab::points(64)}, 180, "FOOTER", 1000, {0, 0}, false, 7,
                              WKLWindow::kStyleFooter, {255, 160, 40}, {30, 110, 200}))
        return false;
    // The header's 64 points plus a gap of 6.
    add(footer, {0, 1}, {bandX, top - lab::points(70)});

    // No border, fitted to its text, and live.
    const float sideX = left + lab::points(332);
    auto* plain = newAutoreleased<WKLWindow>();
    if (!plain->initWithSize({lab::points(140), lab::points(30)}, 160, "NO BORDER", 1000, {0, 0}, false, 4,
                             WKLWindow::kStyleNoBorder))
        return false;
    add(plain, {0, 1}, {sideX, top});
    auto* fitted = newAutoreleased<WKLWindow>();
    if (!fitted->initWithSize({0, 0}, 220, "FITTED", 1000, {0, 0}, true, 4, 0, {255, 255, 255},
                              {200, 60, 60}))
        return false;
    add(fitted, {0, 1}, {sideX, top - lab::points(36)});
    auto* live = newAutoreleased<WKLWindow>();
    if (!live->initWithSize({lab::points(140), lab::points(44)}, 230, "LIVE", 1000, {0, 0}, false, 4,
                            WKLWindow::kStyleLive))
        return false;
    // A live window is laid out from its own origin.
    live->setAnchorPoint({0, 0});
    // With the origin at the bottom left, this sets the lower edge: 134 below `top`, level with
    // the footer's (70 + 64). The window's 44 points reach up from there.
    live->setPosition({sideX, top - lab::points(134)});
    addChild(live);
    // Kept for update() to recolour; it stays null on the controls page, where update() skips that
    // part.
    _liveWindow = live;

    // Two confirm windows: the "Ok" one answers through a block, the "Yes"/"No" one through this layer as
    // its target. The one made last has the controller; when it closes, this layer hands the controller on.
    WeakRef<LabWidgetsLayer> self(this);
    auto* notice = newAutoreleased<WKLWindow>();
    if (!notice->initConfirmWindowWithTxt(
            "Lap saved", 4, WKLWindow::kStyleOk, {255, 255, 0}, {0, 0, 255}, [self](bool yes) {
                // The block holds the layer weakly, so the window does not keep its own parent
                // alive; an answer that finds the layer gone is dropped.
                if (LabWidgetsLayer* layer = self.get())
                    layer->showAnswer(std::string("Ok answered ") + (yes ? "YES" : "NO"));
            }))
        return false;
    add(notice, {0, 0}, {left + lab::points(290), lab::points(66)});
    _okWindow = notice;
    // Has to be made after the notice. In the other order the notice would start with the
    // controller, and setupControllerForLayer, which looks only for the notice, would never hand
    // it to this window.
    auto* question = newAutoreleased<WKLWindow>();
    if (!question->initConfirmWindowWithTxt("Race again?", 4, WKLWindow::kStyleYesNo, {255, 255, 0},
                                            {0, 0, 255}, this, &LabWidgetsLayer::answered))
        return false;
    add(question, {0, 0}, {left + lab::points(30), lab::points(66)});
    _answer = caption("LAST ANSWER: NONE", {0.5f, 0}, {screen.width / 2, lab::points(4)}, 1.4f);
    return true;
}

void LabWidgetsLayer::showAnswer(const std::string& answer) {
    lab::report("widgets", answer);
    if (_answer) {
        std::string upper = "LAST ANSWER: " + answer;
        // The cast to unsigned char matters because toupper is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        _answer->setString(upper);
    }
}

void LabWidgetsLayer::answered(VLNode*, int data) {
    // Any value other than kYesData counts as a No and is printed as it came.
    showAnswer(data == WKLWindow::kYesData ? "Yes answered 1" : "No answered " + std::to_string(data));
}

void LabWidgetsLayer::setupControllerForLayer() {
    // A closed window may still be alive through another reference, so its parent is checked too:
    // without one it is off the screen and must not get the controller.
    if (WKLWindow* notice = _okWindow.get(); notice && notice->parent())
        notice->setupControllerForLayer();
}

// ---- Controls

bool LabWidgetsLayer::buildControls() {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    caption("CONTROLS   CLICK, HOLD OR DRAG", {0.5f, 1}, {screen.width / 2, screen.height - lab::points(3)});

    struct Kind {
        const char* name;
        bool holdable;
        bool toggleable;
        vlColor3B pressed;
        vlColor3B activated;
    };
    // Keep this order: update() pairs _buttons[i] with its own list of the same three names.
    const std::array<Kind, 3> kinds{{
        {"PLAIN", false, false, {140, 140, 140}, {150, 220, 255}},
        {"HOLD", true, false, {140, 140, 140}, {120, 255, 120}},
        {"TOGGLE", false, true, {140, 140, 140}, {255, 210, 80}},
    }};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const Kind& kind = kinds[i];
        auto* base = TouchButtonSkinnedBase::baseWithFile(kButtonImage);
        if (!base)
            return false;
        base->pressSprite()->setColor(kind.pressed);
        base->pressSprite()->setOpacity(125);
        base->activatedSprite()->setColor(kind.activated);
        const CGSize size = base->defaultSprite()->contentSize();
        TouchButton* button = base->button();
        button->setIsHoldable(kind.holdable);
        button->setIsToggleable(kind.toggleable);
        auto* reporter = newAutoreleased<ButtonReport>(std::string(kind.name));
        // The actions hold their target weakly: the base keeps the reporter alive as its user object.
        base->setUserObject(reporter);
        button->setOnTouchFunction(VLCallFuncQV::actionWithTarget(reporter, &ButtonReport::touched));
        button->setOnReleaseFunction(VLCallFuncQV::actionWithTarget(reporter, &ButtonReport::released));
        // Quarters of the width: on a 480 point screen the centres are at 120, 240 and 360.
        const float x = screen.width * static_cast<float>(i + 1) / 4;
        // The sprites and the touch area are centred on the base's origin: placed by it.
        base->setPosition({x, screen.height * 0.62f});
        addChild(base);
        // Hangs below the button: for an image 60 points high on a phone, the caption's top is 30
        // + 4 = 34 points under the button's centre.
        caption(kind.name, {0.5f, 1}, {x, screen.height * 0.62f - size.height / 2 - lab::points(4)}, 1.4f);
        _buttons.emplace_back(button);
    }
    // Blank until the first update() fills it in.
    _buttonValues = caption(" ", {0.5f, 0.5f}, {screen.width / 2, screen.height * 0.4f}, 1.4f);

    VLSlider* slider = VLSlider::sliderWithBackgroundFile("sliders.png", "mainmenu_QVLogobtn.png");
    if (!slider)
        return false;
    slider->setTag(kSliderTag);
    slider->setScale(0.8f);
    slider->setPosition({screen.width / 2, screen.height * 0.2f});
    VLLabelBMFont* sliderLabel =
        caption(" ", {0.5f, 0}, {screen.width / 2, screen.height * 0.2f + lab::points(30)}, 1.4f);
    // The delegate goes in before the first value is set, so that anything setValue reports has
    // somewhere to go.
    slider->setDelegate(newAutoreleased<SliderReport>(sliderLabel));
    slider->setValue(0.5f);
    addChild(slider);
    return true;
}

void LabWidgetsLayer::update(float dt) {
    _clock += dt;
    if (_liveWindow) {
        // Whole seconds, wrapped at the four colours: at 5.3 seconds the step is 5 % 4 = 1, the
        // second colour.
        const int step = static_cast<int>(_clock) % static_cast<int>(kLiveColors.size());
        // Repaints only when the step changes, not every frame. _colorStep starts at -1, which no
        // step equals, so the first update always paints.
        if (step != _colorStep) {
            _colorStep = step;
            _liveWindow->recolorCenter(kLiveColors[static_cast<std::size_t>(step)]);
            _liveWindow->recolorSide(kLiveColors[static_cast<std::size_t>(step)]);
        }
    }
    if (_buttonValues && !_buttons.empty()) {
        std::string values;
        const std::array<const char*, 3> names{"PLAIN", "HOLD", "TOGGLE"};
        // Stops at the shorter of the two lists. With nothing switched on the line reads "PLAIN
        // OFF   HOLD OFF   TOGGLE OFF".
        for (std::size_t i = 0; i < _buttons.size() && i < names.size(); ++i)
            values += std::string(i ? "   " : "") + names[i] + (_buttons[i]->value() ? " ON" : " OFF");
        // _shownValues starts empty, so the first frame prints the initial state; after that a
        // line appears only when some value has changed, which keeps the output from filling up at
        // frame rate.
        if (values != _shownValues) {
            _shownValues = values;
            _buttonValues->setString(values);
            lab::report("widgets", values);
        }
    }
}
