#pragma once

// The menu the title menu reopens: set by a race, a conversation or a menu on their way back to it.
struct MenuSettings {
    // What the title menu shows for these settings.
    enum class Menu {
        Tutorial,       // mode 2; the settings are kept
        LicenseMenu,    // mode 3, or 5 with section 3: the category of the race settings' licence
        TrainingMenu,   // mode 4
        Shop,           // mode 5 with section 1
        EventClassMenu, // mode 5 with any other section: the bundle of the race settings' event
        DefaultMenu,    // any other mode
    };

    int careerMenuMode = 1;
    int sectionToLoad = 0;

    Menu menuToShow() const {
        switch (careerMenuMode) {
        case 2:
            return Menu::Tutorial;
        case 3:
            return Menu::LicenseMenu;
        case 4:
            return Menu::TrainingMenu;
        case 5:
            return sectionToLoad == 1   ? Menu::Shop
                   : sectionToLoad == 3 ? Menu::LicenseMenu
                                        : Menu::EventClassMenu;
        default:
            return Menu::DefaultMenu;
        }
    }
};
