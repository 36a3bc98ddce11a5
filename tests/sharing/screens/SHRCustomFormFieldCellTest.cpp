#include "sharing/screens/SHRCustomFormFieldCell.h"

#include "ShareScreenTestSupport.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"

namespace {

// A game's own kind of row: a star rating that a press sets to five.
class RatingCell : public SHRCustomFormFieldCell {
public:
    std::string reuseIdentifier() const override { return "ratingCell"; }
    ShareTableRow row() const override {
        ShareTableRow row;
        row.text = settings()->label();
        row.detail = settings()->displayValue().value_or("");
        return row;
    }
    void select() override { userSetValue("5"); }
};

using SHRCustomFormFieldCellTest = ShareScreenTest;

// What the player sets in a game's row reaches the form's values as the kit's own rows' values do.
TEST_F(SHRCustomFormFieldCellTest, AGamesRowKeepsWhatThePlayerSetsInItsField) {
    SHRFormFieldSettings* rating =
        SHRFormFieldSettings::label("Rating", "rating", SHRFormFieldSettings::Text, "3");
    SHRFormController* form = SHRFormController::initWithStyle(1, "Rate", "Send");
    ASSERT_NE(form, nullptr);
    form->addSection({rating}, std::nullopt, std::nullopt);
    auto cell = RefPtr<RatingCell>::make();
    cell->setupWithSettings(rating);
    EXPECT_EQ(cell->row().detail, "3");
    cell->select();
    EXPECT_EQ(cell->row().detail, "5");
    EXPECT_EQ(form->formValues(), (std::map<std::string, std::string>{{"rating", "5"}}));
}

} // namespace
