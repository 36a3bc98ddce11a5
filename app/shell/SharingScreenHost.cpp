#include "app/shell/SharingScreenHost.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "platform/DispatchQueue.h"
#include "sharing/SHRViewController.h"

bool SharingScreenHost::presentViewController(SHRViewController* screen, bool) {
    RootViewController* root = AppDelegate::getViewController();
    if (!root || !screen)
        return false;
    root->presentViewController(screen);
    screen->setPresented(true);
    return true;
}

void SharingScreenHost::dismissViewController(SHRViewController* screen, bool,
                                              std::function<void()> completion) {
    RootViewController* root = AppDelegate::getViewController();
    if (root && screen && root->visibleViewController() == screen)
        root->dismissViewController();
    if (screen)
        screen->setPresented(false);
    if (completion)
        platform::DispatchQueue::main().async(std::move(completion));
}
