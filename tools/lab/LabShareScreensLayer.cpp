#include "tools/lab/LabShareScreensLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OpenURL.h"
#include "platform/core/Paths.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/screens/SHRActionSheet.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRCustomFormControllerLargeTextField.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/SHROAuthView.h"
#include "sharing/screens/SHRShareMenu.h"
#include "sharing/screens/SHRSharer.h"
#include "sharing/screens/SHRSharerRegistry.h"
#include "sharing/screens/ShareAlert.h"
#include "tools/lab/LabWidgets.h"

#include <map>

namespace {

using platform::PropertyValue;

// Carries the page from the static takeArguments to the layer that reads it later. It is returned
// by reference so that takeArguments can assign to it, and a run that names no page keeps "sheet".
std::string& currentPage() {
    static std::string page = "sheet";
    return page;
}

void say(const std::string& line) {
    lab::report("share-screens", line);
}

struct FakeSharer {
    const char* className;
    const char* title;
};
constexpr FakeSharer kSharers[] = {
    {"SHRMail", "Email"},
    {"SHRCopy", "Copy"},
    {"SHRTwitter", "Twitter"},
    {"SHRFacebook", "Facebook"},
    {"SHRReadItLater", "Read It Later"},
    {"SHRTumblr", "Tumblr"},
};

// A stand-in service: no login, no form, no network; its send finishes at once.
class LabSharer : public SHRSharer {
public:
    LabSharer(std::string className, std::string title)
        : _className(std::move(className)), _title(std::move(title)) {}
    std::string sharerTitle() const override { return _title; }
    // The id is the class name given at registration, which lets this one class stand in for six
    // different sharers.
    std::string sharerId() const override { return _className; }
    bool canShareURL() const override { return true; }
    bool canShareText() const override { return true; }
    bool requiresAuthentication() const override { return false; }
    bool shareRequiresInternetConnection() const override { return false; }
    bool shouldAutoShare() const override { return true; }
    // The finish is reported from inside the call, so it comes before the caller gets its result.
    bool send() override {
        sendDidFinish();
        return true;
    }

private:
    std::string _className;
    std::string _title;
};

// The game's configuration on the gallery's longer list of sharers, the menu sorted by name.
class LabConfigurator : public SharingPUConfigurator {
public:
    explicit LabConfigurator(std::string list) : _list(std::move(list)) {}
    // This is a full path into the cache directory, built by setUpKit, not a bare file name.
    // Settings not overridden in this class come from SharingPUConfigurator.
    Value sharersPlistName() const override { return _list; }
    Value shareMenuAlphabeticalOrder() const override { return true; }
    Value showActionSheetMoreButton() const override { return true; }

private:
    std::string _list;
};

// What the loading screen would have done, on the gallery's longer list of sharers, and the stand-ins.
void setUpKit() {
    // The game's own set-up runs first, so a working configuration is in place if the lab's list
    // cannot be written.
    AppDelegate::setUpSharing();
    const std::string list = platform::Paths::cacheDir() + "/lab-sharers.plist";
    const PropertyValue sharers(PropertyValue::Dictionary{
        {"actions", PropertyValue::Array{"SHRMail", "SHRCopy"}},
        {"services", PropertyValue::Array{"SHRTwitter", "SHRFacebook", "SHRReadItLater", "SHRTumblr"}}});
    const auto bytes = sharers.toBinaryPlist();
    // Both the conversion and the write must succeed before the shared configuration is touched;
    // if either fails, the one made by setUpSharing stays.
    if (bytes && platform::AtomicFile::write(list, *bytes)) {
        SHRConfiguration::purgeSharedInstance();
        SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<LabConfigurator>::make(list).get());
    } else {
        say("could not write " + list + ": the game's own list of sharers");
    }
    for (const FakeSharer& fake : kSharers) {
        const std::string className = fake.className;
        const std::string title = fake.title;
        // The registry calls these functions long after the loop has ended, so they capture copies
        // of the strings. Each call of the first one makes a new LabSharer.
        SHRSharerRegistry::registerSharer(
            className, {[className, title] {
                            return RefPtr<SHRSharer>(RefPtr<LabSharer>::make(className, title).get());
                        },
                        [] { return true; }, nullptr, [title] { return title; }});
    }
}

SHRItem* labItem() {
    return SHRItem::URL(SharingPUConfigurator::kStorePage, "Wakeloop");
}

// Joins a form's values into one line for the log. The map is walked in key order, not in the
// order of the form's fields: title "Dusk race" and tags "Boats" give "tags=Boats, title=Dusk
// race". No separator is added while the text is still empty, and an empty map gives an empty
// string.
std::string joined(const std::map<std::string, std::string>& values) {
    std::string out;
    for (const auto& [key, value] : values)
        out += (out.empty() ? "" : ", ") + key + "=" + value;
    return out;
}

// Sends the editor's text to the log.
class LabPostDelegate : public SHRFormControllerLargeTextFieldDelegate {
public:
    std::string sharerTitle() const override { return "Twitter"; }
    void sendForm(SHRFormControllerLargeTextField* form) override { say("send: " + form->text()); }
    void sendDidCancel() override { say("send cancelled"); }
};

// Builds the option field in two variants: one choice out of three albums, or several out of five
// tags. curIndexes holds positions counted from 0 and separated by commas, so "0,2" starts with
// Racing and Dusk chosen, while "-1" matches no album.
SHRFormFieldSettings* albumField(bool multiple) {
    return SHRFormFieldSettings::label(
        multiple ? "Tags" : "Album", multiple ? "tags" : "album", SHRFormFieldSettings::Options, std::nullopt,
        PropertyValue::Dictionary{
            {"title", multiple ? "Tags" : "Albums"},
            {"itemsList", multiple ? PropertyValue::Array{"Racing", "Harbour", "Dusk", "Boats", "Wakeloop"}
                                   : PropertyValue::Array{"Races", "Harbour", "Friends"}},
            {"curIndexes", multiple ? "0,2" : "-1"},
            {"allowMultiple", multiple},
            {"static", true}},
        "None");
}

// Stands in for the OAuth sharer behind the login page: it only reports how the page ended.
class LabAuthorizer : public Ref, public SHROAuthViewDelegate {
public:
    std::string authorizeCallbackURL() const override { return "http://127.0.0.1/twitter-callback"; }
    void tokenAuthorizeView(SHROAuthView*, bool success, const QueryParams&,
                            const std::optional<SHRError>&) override {
        say(std::string("login page: ") + (success ? "authorised" : "failed"));
    }
    void tokenAuthorizeCancelledView(SHROAuthView*) override { say("login page: cancelled"); }
};

// The callbacks receive the form as their argument and capture nothing, so the form holds no
// reference to itself through them.
SHRFormController* loginForm() {
    SHRFormController* form = SHRFormController::initWithStyle(1, "Login", "Login");
    form->addSection(
        {SHRFormFieldSettings::label("Username", "username", SHRFormFieldSettings::Username, ""),
         SHRFormFieldSettings::label("Password", "password", SHRFormFieldSettings::Password, ""),
         SHRFormFieldSettings::label("Remember me", "remember", SHRFormFieldSettings::Switch, "1"),
         albumField(false)},
        std::string("Your Tumblr account"), std::string("Nothing is sent: the sharers are stand-ins."));
    form->setValidateSelector([](SHRFormController* f) {
        say("login: " + joined(f->formValues()));
        f->saveForm();
    });
    form->setCancelSelector([](SHRFormController*) { say("login cancelled"); });
    return form;
}

// Kept for the gallery's life: the editor holds its delegate weakly.
RefPtr<LabPostDelegate>& postDelegate() {
    static RefPtr<LabPostDelegate> delegate;
    return delegate;
}

// Owns the login page's delegate, which the page is given as a bare pointer; showing the page
// again replaces it.
RefPtr<LabAuthorizer>& authorizer() {
    static RefPtr<LabAuthorizer> delegate;
    return delegate;
}

// The subscription to finished shares: filled when the layer has entered, reset when it leaves.
platform::NotificationCenter::Subscription& sharesObserver() {
    static platform::NotificationCenter::Subscription subscription;
    return subscription;
}

} // namespace

// The names takeArguments accepts. Each one also needs its branch in showPage and its place in the
// error text of takeArguments, so a new page means a change in all three.
const std::vector<std::string>& LabShareScreensLayer::pages() {
    static const std::vector<std::string> all = {"sheet",   "menu",     "login", "large-text",
                                                 "options", "activity", "alert", "login-page"};
    return all;
}

// Fills `error` and returns false for a second word or an unknown page, and leaves the current
// page as it was in both cases.
bool LabShareScreensLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    if (words.empty())
        return true;
    // This is checked before the name itself, so "menu alert" is refused with "alert" in the
    // message, and so is a wrong first word followed by "alert".
    if (words.size() > 1) {
        error = "share-screens wants one page, not also '" + words[1] + "'";
        return false;
    }
    for (const std::string& page : pages())
        if (words[0] == page) {
            currentPage() = page;
            return true;
        }
    error = "share-screens has the pages 'sheet', 'menu', 'login', 'large-text', 'options', 'activity', "
            "'alert' and 'login-page', not '" +
            words[0] + "'";
    return false;
}

VLScene* LabShareScreensLayer::scene() {
    return lab::sceneWith<LabShareScreensLayer>();
}

bool LabShareScreensLayer::init() {
    if (!VLLayer::init())
        return false;
    // The low z-order keeps the gradient behind the caption.
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // The label hangs by its top centre, four points below the upper edge. If it cannot be made,
    // the page goes on without a caption and init still succeeds.
    if (VLLabelBMFont* caption = lab::label(this, {255, 236, 170}, {0.5f, 1},
                                            {screen.width / 2, screen.height - lab::points(4)}, 1)) {
        caption->setString("SHARE SCREENS: " + currentPage());
        caption->setScale(lab::kTextScale);
    }
    say("page " + currentPage());
    return true;
}

void LabShareScreensLayer::onEnterTransitionDidFinish() {
    VLLayer::onEnterTransitionDidFinish();
    // Without a root view controller only the keyboard and pad are lost; the page is still set up
    // and shown.
    if (RootViewController* root = AppDelegate::getViewController())
        root->turniCadeOn();
    else
        say("no root view controller: no keyboard or pad");
    setUpKit();
    // Subscribed before the page comes up, so that its first share is logged too.
    sharesObserver() = platform::NotificationCenter::defaultCenter().observe(
        SHRSharer::kSendDidFinish, [](const platform::Notification& note) {
            // The cast is unchecked: it relies on this notification being posted with an SHRSharer
            // as its sender. A null sender is logged as "?".
            const auto* sharer = static_cast<const SHRSharer*>(note.sender);
            say("shared with " + (sharer ? sharer->sharerTitle() : std::string("?")));
        });
    showPage();
}

void LabShareScreensLayer::onExit() {
    // Dropped before the base class leaves, so a share that ends later is no longer logged by this
    // gallery.
    sharesObserver().reset();
    VLLayer::onExit();
}

// Compares the stored name with each page in turn. A name without a branch would show nothing, but
// takeArguments lets only the names in pages() through.
void LabShareScreensLayer::showPage() {
    const std::string& page = currentPage();
    SHR* shr = SHR::currentHelper();
    if (page == "sheet") {
        // On the configured favourites, whichever sharer an earlier run chose (a choice goes first).
        SHRItem* item = labItem();
        // The stored choice is removed before the sheet is built from the same item, so the sheet
        // cannot pick it up.
        platform::Defaults::standard().remove(SHR::favoritesKeyForItem(item));
        SHRActionSheet::actionSheetForItem(item)->show();
    } else if (page == "menu") {
        shr->showViewController(SHRShareMenu::menuForItem(labItem()));
    } else if (page == "login") {
        shr->showViewController(loginForm());
    } else if (page == "large-text") {
        // Stored in the static before the form gets the bare pointer; a local reference would free
        // the delegate at the end of this branch, with the editor still open.
        postDelegate() = RefPtr<LabPostDelegate>::make();
        SHRFormControllerLargeTextField* form =
            SHRCustomFormControllerLargeTextField::formWithDelegate(postDelegate().get());
        form->setTitle("Twitter");
        form->setMaxTextLength(140);
        form->setHasImage(true);
        // The sample text below has 70 characters, so with 25 counted for the image the post takes
        // 95 of the 140.
        form->setImageTextLength(25);
        form->setText("Dusk race on the harbour loop: first place by a boat length! #wakeloop");
        // On a Twitter sharer of its own, as the game's share is: its bar takes Twitter's tint.
        auto twitter = RefPtr<LabSharer>::make("SHRTwitter", "Twitter");
        // The editor is pushed first, so the sharer already holds it when it is shown.
        twitter->pushViewController(form);
        shr->showViewController(twitter.get());
    } else if (page == "options") {
        SHRFormController* form = SHRFormController::initWithStyle(1, "Post", "Send");
        form->addSection(
            {SHRFormFieldSettings::label("Title", "title", SHRFormFieldSettings::Text, "Dusk race"),
             albumField(true)},
            std::nullopt, std::nullopt);
        form->setValidateSelector([](SHRFormController* f) {
            say("post: " + joined(f->formValues()));
            f->saveForm();
        });
        shr->showViewController(form);
        // Section 0, row 1 is the Tags field, second in the form's only section, so its option
        // list opens without a tap. The form has to be shown first.
        form->selectRow(0, 1);
    } else if (page == "activity") {
        // The Twitter share's longest messages, then its tick; nothing where the box cannot be made.
        const auto show = [](const char* text, bool done) {
            // The box is asked for again at each step, so no pointer to it is kept across the
            // delays.
            if (SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator())
                done ? box->displayCompleted(text) : box->displayActivity(text);
        };
        show("Authenticating...", false);
        say("activity: working");
        // The first message is up at once, the second comes after one second and the tick after
        // two. The blocks run after this function has returned, so they hold copies of `show`.
        runAction(
            VLSequence::actions({VLDelayTime::actionWithDuration(1.0f),
                                 VLCallBlock::actionWithBlock([show] { show("Shortening URL...", false); }),
                                 VLDelayTime::actionWithDuration(1.0f), VLCallBlock::actionWithBlock([show] {
                                     show("Shared!", true);
                                     say("activity: done");
                                 })}));
    } else if (page == "login-page") {
        // The page as a machine without a browser shows it: the address to open, Cancel on the bar and below.
        platform::setURLOpener([](const std::string&) { return false; });
        authorizer() = RefPtr<LabAuthorizer>::make();
        shr->showViewController(SHROAuthView::viewWithURL(
            "https://api.twitter.com/oauth/authorize?oauth_token=lab%2Ftoken", authorizer().get()));
    } else if (page == "alert") {
        // Cancel is passed apart from the other buttons, so two buttons need only one entry in the
        // list. Pressing either one just logs its index; Retry sends nothing here.
        ShareAlert::alertWithTitle(
            "Offline", "You are offline. Wakeloop will share this when you are back online.", "Cancel",
            {"Retry"}, [](int index) { say("alert button " + std::to_string(index)); })
            ->show();
    }
}
