/*
 * Builds the cards of the tour one at a time, lays each out in a plain host widget and compares
 * what it shows with the string table and the named pictures. A table pairs a factory per card
 * with the keys of its texts and icon, and two of the tests walk that table. The fixture's place
 * step comes before the checks on widths, as frames mean something only after layout. The last
 * test changes a card's texts and buttons after it has been placed.
 */
#include "preferences/KTGTDView.h"
#include "preferences/KTTackleStressView.h"
#include "preferences/KTWelcomeView.h"
#include "preferences/KTiCloudTourView.h"

#include "platform/strings/Localized.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::Localized;
using platform::ui::Image;
using platform::ui::View;

struct TourCard {
    const char* name;
    // A factory rather than a finished card: the table is built before main runs, while the card
    // is made inside a test, after the fixture has set up its bundle scope.
    std::function<std::unique_ptr<KTBasePermissionsView>()> make;
    const char* icon;
    const char* label;
    const char* title;
    const char* subtitle;
    const char* action;
    const char* dismiss;
};

template <typename T> std::unique_ptr<KTBasePermissionsView> makeCard()
{
    return KTBasePermissionsView::make<T>();
}

const TourCard kTourCards[] = {
    {"welcome", makeCard<KTWelcomeView>, "tourIconTarn", "Tour_Card_0_Label", "Tour_Card_0_Title",
     "Tour_Card_0_Subtitle_Mac", "Tour_Card_0_Action", "Cancel_Action"},
    {"workflow", makeCard<KTGTDView>, "workflowIcon", "Tour_Card_1_Label", "Tour_Card_1_Title", "Tour_Card_1_Subtitle",
     "Tour_Card_1_Action", "Cancel_Action"},
    {"snooze", makeCard<KTTackleStressView>, "snoozeTourIcon", "Tour_Card_2_Label", "Tour_Card_2_Title",
     "Tour_Card_2_Subtitle", "Tour_Card_2_Action", "Cancel_Action"},
    {"iCloud", makeCard<KTiCloudTourView>, "iCloudIcon", "Tour_Card_3_Label", "Tour_Card_3_Title",
     "Tour_Card_3_Subtitle", "Tour_Card_3_Action", "No_Thanks_Action"},
};

QString text(const char* key)
{
    // The check is not fatal, so a wrong key is reported by name and the remaining texts are still
    // compared.
    const QString localized = Localized(QString::fromLatin1(key));
    // A key the string table lacks reads as itself, which would hide a wrong key.
    EXPECT_NE(localized, QString::fromLatin1(key)) << key;
    return localized;
}

// Both sides of a comparison are drawn at 80 x 80, so pictures are compared by their pixels at one
// size and not by how they were loaded.
QImage picture(const Image& image)
{
    return image.rendered(QSizeF(80, 80));
}

class KTTourCardsTest : public ::testing::Test {
protected:
    // The destructor's body runs before any member goes, so work still queued finds the host and
    // the bundle scope in place.
    ~KTTourCardsTest() override { tests::drainMainQueue(); }

    // The card laid out at the size of a card in a main window of 440 x 650.
    void place(KTBasePermissionsView& card)
    {
        View& root = View::of(host);
        root.setFrame(QRectF(0, 0, 440, 560));
        root.addSubview(card);
        card.setFrame(QRectF(20, 20, 400, 520));
        host.show();
        tests::drainMainQueue();
        root.layoutSubtreeIfNeeded();
    }

    tests::ApplicationBundleScope bundle;
    QWidget host;
};

TEST_F(KTTourCardsTest, EachCardShowsItsOwnTextsAndPictureFromTheApplication)
{
    for (const TourCard& c : kTourCards) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KTBasePermissionsView> card = c.make();
        place(*card);

        // The table holds the label as written; the card shows it in capitals.
        EXPECT_EQ(card->viewLabel()->text(), text(c.label).toUpper());
        EXPECT_EQ(card->titleLabel()->string(), text(c.title));
        EXPECT_EQ(card->subtitleLabel()->string(), text(c.subtitle));
        EXPECT_EQ(card->enableButton()->buttonLabel(), text(c.action));
        EXPECT_EQ(card->dismissButton()->buttonLabel(), text(c.dismiss));

        const Image expected = Image::named(QString::fromLatin1(c.icon));
        // Without this, a missing icon on both sides could compare as equal. It ends the test at
        // the first card whose picture is not found.
        ASSERT_FALSE(expected.isNull()) << c.icon;
        EXPECT_EQ(picture(card->icon()->image()), picture(expected));
        EXPECT_FALSE(card->icon()->isHidden());
    }
}

TEST_F(KTTourCardsTest, EachCardOffersOnlyItsActionUntilTheTourAsksForMore)
{
    for (const TourCard& c : kTourCards) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KTBasePermissionsView> card = c.make();
        place(*card);

        EXPECT_FALSE(card->enableButton()->isHidden());
        EXPECT_TRUE(card->dismissButton()->isHidden());
        // A lone button takes 360 of the card's 400.
        EXPECT_EQ(card->enableButton()->frame().width(), 360);
    }
}

TEST_F(KTTourCardsTest, TheiCloudCardTakesTheTextsTheTourSetsLater)
{
    std::unique_ptr<KTBasePermissionsView> card = KTBasePermissionsView::make<KTiCloudTourView>();
    place(*card);

    card->onSetSubtitleString(text("Tour_Card_3_Subtitle_Alt"));
    card->onSetEnableButtonTitle(text("Tour_Card_4_Action_alt"));
    card->onSetShowDismissButton(true);
    // Showing the second button changes the widths, so the frames are read only after another
    // layout pass.
    View::of(host).layoutSubtreeIfNeeded();

    EXPECT_EQ(card->subtitleLabel()->string(), text("Tour_Card_3_Subtitle_Alt"));
    EXPECT_EQ(card->enableButton()->buttonLabel(), text("Tour_Card_4_Action_alt"));
    EXPECT_EQ(card->dismissButton()->buttonLabel(), text("No_Thanks_Action"));
    EXPECT_FALSE(card->dismissButton()->isHidden());
    // Side by side, two buttons of 174 take 348 of the 360 a lone one has, which leaves 12.
    EXPECT_EQ(card->dismissButton()->frame().width(), 174);
}

} // namespace
