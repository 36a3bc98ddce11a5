#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRError.h"
#include "sharing/core/SHRViewController.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class SHROAuthCallbackListener;
class SHROAuthView;
class VLLabelTTF;

// Whoever waits for an OAuth authorisation page: the OAuth sharer.
class SHROAuthViewDelegate {
public:
    using QueryParams = std::map<std::string, std::string>;

    // The address the service sends the browser back to.
    virtual std::string authorizeCallbackURL() const = 0;
    // The callback came with a query (success, its pairs), or the page failed (no success, the error).
    virtual void tokenAuthorizeView(SHROAuthView* view, bool success, const QueryParams& queryParams,
                                    const std::optional<SHRError>& error) = 0;
    virtual void tokenAuthorizeCancelledView(SHROAuthView* view) = 0;

protected:
    ~SHROAuthViewDelegate() = default;
};

// The page on which the player authorises the game's request token. There is no web view here: the
// service's page opens in the desktop's browser, which the service sends back to the callback, served on
// this machine by a SHROAuthCallbackListener. Meanwhile this screen waits under its bar's title and Cancel,
// with a Cancel button of its own, showing the address when no browser could be started; B and Escape
// cancel too. The delegate hears one outcome at most: the callback's query, a cancel (Cancel, a callback
// without a query, or kTimeout without a callback) or the failure to listen.
class SHROAuthView : public SHRViewController, public VLTouchOneByOneDelegate {
public:
    using QueryParams = SHROAuthViewDelegate::QueryParams;
    static constexpr double kTimeout = 300;

    // The page for the service's authorisation address, retaining its delegate. Without a listener it makes
    // its own for the delegate's callback.
    [[nodiscard]] static SHROAuthView* viewWithURL(const std::string& url,
                                                   VLDelegate<SHROAuthViewDelegate> delegate,
                                                   SHROAuthCallbackListener* listener = nullptr);
    ~SHROAuthView() override;

    std::string className() const override { return "SHROAuthView"; }
    const std::string& url() const { return _url; }
    // Whether the browser was started; the screen shows the address otherwise.
    bool openedInBrowser() const { return _openedInBrowser; }
    SHROAuthCallbackListener* listener() const { return _listener.get(); }

    // Cancel: the delegate hears of it, then the page goes.
    void cancel();
    void startSpinner();
    void stopSpinner();
    bool isSpinning() const { return _spinning; }

    // An address the browser was sent to: false when it is the callback, which the page takes instead of
    // loading (reporting its query, or cancelling without one).
    bool webViewShouldStartLoad(const std::string& url);
    // A page that failed to load: cancelled loads (-999, 102, -1100) mean nothing, anything else fails.
    void webViewDidFailLoad(const SHRError& error);

    // Whether `url` is the callback: the same scheme, host and port, and a path at or below the callback's.
    // A page that merely carries the callback's text elsewhere is not it.
    static bool isCallbackURL(std::string_view url, std::string_view callback);
    // The query's "name=value" pairs (pieces with exactly one "=", escapes removed); nothing when the
    // address has no query.
    static std::optional<QueryParams> callbackQueryParams(std::string_view url);

    // The page's Cancel button, in the page's own space.
    const CGRect& cancelButtonRect() const { return _cancelRect; }

    void onEnter() override;
    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    SHROAuthView(std::string url, VLDelegate<SHROAuthViewDelegate> delegate,
                 SHROAuthCallbackListener* listener);
    // Listens, opens the browser and starts the clock.
    void open();
    // The delegate, once: the page reports at most one outcome.
    SHROAuthViewDelegate* takeDelegate();
    void layOut();

    std::string _url;
    VLDelegate<SHROAuthViewDelegate> _delegate;
    RefPtr<Ref> _delegateOwner;
    RefPtr<SHROAuthCallbackListener> _listener;
    bool _openedInBrowser = false;
    bool _spinning = false;
    RefPtr<VLLabelTTF> _status;
    std::optional<platform::DispatchQueue::TaskId> _timeout;
    CGRect _cancelRect;
    bool _cancelTouched = false;
};
