/*
 * Runs the waiting screen of a browser login and hands its one outcome to the delegate. `open`
 * wires the listener's arrivals to `webViewShouldStartLoad`, starts the browser and the clock,
 * then draws the page; if nothing listens, it posts a failure instead. A callback with a query, a
 * cancel, the timeout and a failure all go through `takeDelegate`, which empties `_delegate`, so
 * whichever comes first is reported and later ones find nobody to tell. Callbacks are recognised
 * by comparing parsed address parts, not text. The callbacks handed out hold the page weakly, so a
 * pending login does not keep it alive.
 */
#include "sharing/screens/SHROAuthView.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/core/Log.h"
#include "platform/core/OpenURL.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/oauth/OAURLEncoding.h"
#include "sharing/screens/SHROAuthCallbackListener.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace {

// A port of -1 means that none was written and the scheme is neither http nor https; two such
// addresses still compare equal on it.
struct URLParts {
    std::string scheme;
    std::string host;
    int port = -1;
    std::string path;
};

// Scheme and host ignore case, so both are lowered before they are compared. The character is
// taken as unsigned because `std::tolower` is undefined for negative values.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Scheme, host, port (the scheme's own when none is written) and path of an absolute URL; nothing for
// anything else.
std::optional<URLParts> partsOf(std::string_view url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    URLParts parts;
    parts.scheme = lowered(url.substr(0, colon));
    if (!std::all_of(parts.scheme.begin(), parts.scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // User information before the last "@" is dropped, so a host name written there cannot pass
    // for the real host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view port;
    // A bracketed IPv6 host has colons of its own, so its port is looked for only after the "]".
    // The brackets stay part of the host.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        parts.host = lowered(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return std::nullopt;
        port = after.empty() ? after : after.substr(1);
    } else {
        const std::size_t portColon = authority.find(':');
        parts.host = lowered(authority.substr(0, portColon));
        if (portColon != std::string_view::npos)
            port = authority.substr(portColon + 1);
    }
    if (parts.host.empty())
        return std::nullopt;
    // A host followed by a bare ":" also lands here and gets the scheme's port. An address that
    // writes :443 under https therefore equals one that leaves it out.
    if (port.empty()) {
        parts.port = parts.scheme == "http" ? 80 : parts.scheme == "https" ? 443 : -1;
    } else {
        // At most five digits keeps `std::stoi` within range, so it cannot throw. The number is
        // not held to 65535: 99999 still parses.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        parts.port = std::stoi(std::string(port));
    }
    // An empty path becomes "/", so an address with and without the final slash after its host
    // compare equal.
    const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
    parts.path.assign(path.empty() ? std::string_view("/") : path);
    return parts;
}

} // namespace

SHROAuthView* SHROAuthView::viewWithURL(const std::string& url, VLDelegate<SHROAuthViewDelegate> delegate,
                                        SHROAuthCallbackListener* listener) {
    auto* view = new SHROAuthView(url, delegate, listener);
    view->autorelease();
    view->open();
    return view;
}

// `_delegateOwner` holds the reference that keeps the delegate's object alive while the page
// waits. Each outcome moves it into a local, which ends the hold but lets the object outlast the
// call made to it.
SHROAuthView::SHROAuthView(std::string url, VLDelegate<SHROAuthViewDelegate> delegate,
                           SHROAuthCallbackListener* listener)
    : _url(std::move(url)), _delegate(delegate), _delegateOwner(delegate.object()), _listener(listener) {}

SHROAuthView::~SHROAuthView() {
    if (_timeout)
        platform::DispatchQueue::main().cancel(*_timeout);
}

// The arrival handler is set before the browser starts, so that a quick callback finds it in
// place. `layOut` comes last because it reads `_openedInBrowser` and `_spinning`, which are
// settled here. When the browser cannot be started, the page still listens and the clock still
// runs, since the player may open the address by hand.
void SHROAuthView::open() {
    if (!_listener && _delegate)
        _listener = RefPtr<SHROAuthCallbackListener>::make(_delegate.get()->authorizeCallbackURL());
    WeakRef<SHROAuthView> weak(this);
    if (!_listener || !_listener->listening()) {
        // Told after the caller has had the page back, as a page that fails to load would be.
        platform::DispatchQueue::main().async([weak] {
            if (SHROAuthView* view = weak.get())
                view->webViewDidFailLoad(SHR::error(SHRLocalizedText("The login page could not be opened.")));
        });
    } else {
        _listener->setArrival([weak](const std::string& url) {
            if (SHROAuthView* view = weak.get())
                view->webViewShouldStartLoad(url);
        });
        _openedInBrowser = platform::openURL(_url);
        _timeout = platform::DispatchQueue::main().after(kTimeout, [weak] {
            if (SHROAuthView* view = weak.get()) {
                // This task is already running, so its id is forgotten first; otherwise
                // `takeDelegate`, reached through `cancel`, would try to cancel it.
                view->_timeout.reset();
                platform::Log::info("sharing: no answer from the login page in %.0f s", kTimeout);
                view->cancel();
            }
        });
        startSpinner();
    }
    layOut();
}

// Emptying `_delegate` is what limits the page to one outcome: a second caller gets null. The
// clock stops here too, so no outcome leaves a timeout pending.
SHROAuthViewDelegate* SHROAuthView::takeDelegate() {
    SHROAuthViewDelegate* delegate = _delegate.get();
    _delegate = nullptr;
    if (_timeout)
        platform::DispatchQueue::main().cancel(*std::exchange(_timeout, std::nullopt));
    return delegate;
}

void SHROAuthView::cancel() {
    // Alive through the delegate's call, which may let go of the page.
    const RefPtr<SHROAuthView> self(this);
    const RefPtr<Ref> owner = std::move(_delegateOwner);
    stopSpinner();
    if (SHROAuthViewDelegate* delegate = takeDelegate())
        delegate->tokenAuthorizeCancelledView(this);
    // The delegate may have put up another screen during its call, so the current one is hidden
    // only if it is this page or the controller that contains it. This step does not depend on the
    // delegate: a repeated cancel reports nothing but can still take the page down.
    SHRViewController* shown = SHR::currentHelper()->currentView();
    if (shown && (shown == this || shown == parentViewController()))
        SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
}

// `open` calls this before `layOut` has made the label, hence the null check; the flag lets
// `layOut` write the text later.
void SHROAuthView::startSpinner() {
    _spinning = true;
    if (_status)
        _status->setString(SHRLocalizedText("Waiting for the browser..."));
}

void SHROAuthView::stopSpinner() {
    _spinning = false;
    if (_status)
        _status->setString("");
}

// Once an outcome has been reported there is no delegate, so the callback is empty and a repeated
// arrival, such as a reload in the browser, returns true and does nothing.
bool SHROAuthView::webViewShouldStartLoad(const std::string& url) {
    const RefPtr<SHROAuthView> self(this);
    const std::string callback = _delegate ? _delegate.get()->authorizeCallbackURL() : std::string();
    if (callback.empty() || !isCallbackURL(url, callback))
        return true;
    stopSpinner();
    const std::optional<QueryParams> query = callbackQueryParams(url);
    // No query at all counts as a cancel. A query without a usable pair, such as "?x", still gives
    // an empty map and is reported as success, so the delegate must check for the names it needs.
    if (!query) {
        cancel();
        return false;
    }
    const RefPtr<Ref> owner = std::move(_delegateOwner);
    if (SHROAuthViewDelegate* delegate = takeDelegate())
        delegate->tokenAuthorizeView(this, true, *query, std::nullopt);
    return false;
}

void SHROAuthView::webViewDidFailLoad(const SHRError& error) {
    // These codes return before the spinner or the delegate is touched, so the page goes on
    // waiting and a later callback still counts.
    if (error.code == -999 || error.code == 102 || error.code == -1100)
        return;
    const RefPtr<SHROAuthView> self(this);
    stopSpinner();
    const RefPtr<Ref> owner = std::move(_delegateOwner);
    if (SHROAuthViewDelegate* delegate = takeDelegate())
        delegate->tokenAuthorizeView(this, false, {}, error);
}

// An address that cannot be parsed, on either side, never matches. Paths are compared with their
// case.
bool SHROAuthView::isCallbackURL(std::string_view url, std::string_view callback) {
    const std::optional<URLParts> page = partsOf(url);
    const std::optional<URLParts> expected = partsOf(callback);
    if (!page || !expected || page->scheme != expected->scheme || page->host != expected->host ||
        page->port != expected->port || !page->path.starts_with(expected->path))
        return false;
    // At the callback's path or below it, never beside it ("/callback-x" is not "/callback").
    return page->path.size() == expected->path.size() || expected->path.ends_with('/') ||
           page->path[expected->path.size()] == '/';
}

std::optional<SHROAuthView::QueryParams> SHROAuthView::callbackQueryParams(std::string_view url) {
    // The fragment is cut first, so a "?" inside it does not start a query.
    url = url.substr(0, url.find('#'));
    const std::size_t question = url.find('?');
    if (question == std::string_view::npos || question + 1 == url.size())
        return std::nullopt;
    std::string_view query = url.substr(question + 1);
    QueryParams params;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = piece.find('=');
        // "a=1&b&c=2=3" gives only a=1: "b" has no "=" and "c=2=3" has two. Escaped ones ("%3D")
        // pass, because decoding comes after the split. When a name repeats, the last value stays.
        if (eq == std::string_view::npos || piece.find('=', eq + 1) != std::string_view::npos)
            continue;
        params[URLDecodedString(piece.substr(0, eq))] = URLDecodedString(piece.substr(eq + 1));
    }
    return params;
}

void SHROAuthView::layOut() {
    removeAllChildren();
    const CGSize page = sharePageSize();
    setContentSize(page);
    setTitle(SHRLocalizedText("Log in"));
    const WeakRef<SHROAuthView> weak(this);
    setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [weak] {
                                      if (SHROAuthView* view = weak.get())
                                          view->cancel();
                                  }});
    addChild(VLLayerColor::layerWithColor(ShareStyle::background(), page.width, page.height), -1);

    // A page 480 wide gives a panel of 420 starting at x 30; one 320 wide gives 280 starting at x
    // 20.
    const float width = std::min(page.width - 40, 420.0f);
    const float height = 170;
    const CGPoint origin{std::round((page.width - width) / 2), std::round((page.height - height) / 2)};
    if (VLNode* panel = ShareStyle::box(ShareStyle::Box::Panel, CGSize{width, height})) {
        panel->setPosition(origin);
        addChild(panel);
    }
    const auto text = [&](const std::string& line, float size, bool bold, float y, float h,
                          vlColor3B colour) {
        // Shrunk to the panel's width rather than cut (a long address stays whole).
        const float room = width - 24;
        // Only lines less than 30 high are fitted, here the 24 high prompt and the 20 high status;
        // those 50 and 36 high keep the size they are given.
        const float fitted = h < 30 ? ShareStyle::fittedFontSize(line, size, bold, room) : size;
        VLLabelTTF* made =
            ShareStyle::label(line, fitted, bold, colour, CGSize{room, h}, kVLTextAlignmentCenter);
        if (made) {
            made->setPosition(CGPoint{origin.x + 12, origin.y + y});
            addChild(made, 1);
        }
        return made;
    };
    if (_openedInBrowser) {
        text(SHRLocalizedText("Log in and allow Wakeloop on the page your browser opened."), 12, false, 100,
             50, ShareStyle::ink());
    } else {
        text(SHRLocalizedText("Open this address in your browser to log in:"), 12, false, 130, 24,
             ShareStyle::ink());
        text(_url, 9, false, 94, 36, vlColor3B{20, 40, 90});
    }
    // Made even when there is nothing to say, and kept, so that `startSpinner` and `stopSpinner`
    // can change its text without laying the page out again.
    _status = text(_spinning ? SHRLocalizedText("Waiting for the browser...") : "", 11, false, 60, 20,
                   ShareStyle::paleInk());

    const CGSize button{120, 28};
    // The same rectangle places the button's box and label and tests the touches, so the drawn
    // button and its touch area stay together. On a page 480 wide it starts at x 180.
    _cancelRect = CGRect{{std::round(page.width / 2 - button.width / 2), origin.y + 16}, button};
    if (VLNode* box = ShareStyle::box(ShareStyle::Box::CancelButton, button)) {
        box->setPosition(_cancelRect.origin);
        addChild(box, 1);
    }
    if (VLLabelTTF* label = ShareStyle::label(SHRLocalizedText("Cancel"), 14, true, ShareStyle::barInk(),
                                              button, kVLTextAlignmentCenter)) {
        label->setPosition(_cancelRect.origin);
        addChild(label, 2);
    }
}

void SHROAuthView::onEnter() {
    SHRViewController::onEnter();
    // Before the navigation, which takes every touch its pages leave.
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, ShareStyle::kControlTouchPriority, true);
}

void SHROAuthView::onExit() {
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    // A press still held when the page leaves must not count as a Cancel if the page is entered
    // again.
    _cancelTouched = false;
    SHRViewController::onExit();
}

bool SHROAuthView::vlTouchBegan(VLTouch* touch, VLEvent*) {
    _cancelTouched = _cancelRect.containsPoint(convertTouchToNodeSpace(touch));
    return _cancelTouched;
}

// Cancel needs both the press and the release inside the button, so sliding off it calls the press
// back. The flag is cleared first and nothing follows `cancel`, which may let go of the page.
void SHROAuthView::vlTouchEnded(VLTouch* touch, VLEvent*) {
    const bool touched = std::exchange(_cancelTouched, false);
    if (touched && _cancelRect.containsPoint(convertTouchToNodeSpace(touch)))
        cancel();
}
