#pragma once

#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"

// The licence of the career's bundles with the id (so that it has its bundle), or none.
inline License* bundledLicence(int id) {
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
        if (LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category))
            for (const RefPtr<License>& licence : bundle->licenses())
                if (licence->licenseId() == id)
                    return licence.get();
    return nullptr;
}
