#pragma once

#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/ProfileSettings.h"
#include "race/session/SceneGame.h"

// The licence of the career's bundles with the id (so that it has its bundle), or none.
inline License* bundledLicence(int id) {
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        if (LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category))
            for (const RefPtr<License>& licence : bundle->licenses())
                if (licence->licenseId() == id)
                    return licence.get();
    return nullptr;
}

// A new race scene of the career's licence test with the id, set up as its Start sets it up (the test's
// track and boat); null when there is no such test.
inline SceneGame* bundledLicenceRace(int id) {
    License* licence = bundledLicence(id);
    if (!licence)
        return nullptr;
    ProfileSettings::sharedInstance()->setGame(GameSettings::kLicenseTest, 1, 0, licence->trackName(),
                                               licence->getCurrentRoza(), licence, "", nullptr, false);
    return SceneGame::scene();
}
