/*
 * Renders the location picker with recents, suggestions, a chosen place and the permission card,
 * and saves an image of each. On the way it checks that visible controls stay inside the popover
 * and that texts fit their space. Reminder, recents and permission status are prepared before
 * open(), so the picker is judged in the state it opens in. The constructor installs the place
 * data as the shared gazetteer before a test body opens a picker.
 */
#include "location/KTLocationTableViewCell.h"
#include "platform/location/MapView.h"
#include "tests/location/support/PickerFixture.h"
#include "tests/support/KeyEvents.h"

#include <QApplication>

namespace {

using platform::location::AuthorizationStatus;
using tests::ReminderBuilder;

// The picker as a user sees it, on the gazetteer the build writes; each
// screenshot lands beside the test binary.
class KTLocationPopoverScreenshotsTest : public tests::PickerFixture {
protected:
    KTLocationPopoverScreenshotsTest()
    {
        platform::location::Gazetteer::setShared(platform::location::Gazetteer::load(
            QDir(qEnvironmentVariable("TARN_TEST_RESOURCES")).filePath(QStringLiteral("Gazetteer.tsv"))));
    }

    // Every visible control of the picker lies inside the popover.
    void expectInside()
    {
        // geometry() is relative to a widget's parent, so comparing it with a rectangle at the
        // origin suits controls placed directly in the popover's view. Hidden ones are skipped
        // because the list and the map take turns.
        const QRect popover(QPoint(), kPopoverSize);
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 picker->searchField(), picker->mapView(), picker->activationRing(), picker->distanceLabel(),
                 picker->distanceValue(), picker->slider(), picker->scrollView(), picker->locationAccessView(),
                 picker->creditLabel()}) {
            if (widget->isVisible()) {
                EXPECT_TRUE(popover.contains(widget->geometry())) << widget->metaObject()->className();
            }
        }
    }
};

TEST_F(KTLocationPopoverScreenshotsTest, Suggestions)
{
    platform::UserDefaults::standard().setStringArray(QStringList{QStringLiteral("Lisbon")},
                                                      KTLegacyLocationPopoverViewController::kRecentsAutosaveName);
    open(ReminderBuilder().build());
    saveScreenshot(QStringLiteral("location_recents.png"));
    tests::typeText(*picker->searchField(), QStringLiteral("San"));
    // Suggestions arrive asynchronously: the test waits for more than three places, then settles
    // so that the table shows them before it is measured.
    ASSERT_TRUE(tests::runUntil([&] { return picker->locationObjects().size() > 3; }));
    settle();
    expectInside();
    // The suggestions fill the list below the current-location row, each name and address on its line.
    platform::ui::TableView& table = *picker->tableView();
    EXPECT_GE(table.numberOfRows(), 6);
    // Row 0 is the current location, so the rows measured are the suggestions at 1 to 4.
    for (int row = 1; row < 5; ++row) {
        auto* cell = dynamic_cast<KTBaseThumbnailTableViewCell*>(table.viewAtColumn(0, row, true));
        ASSERT_TRUE(cell);
        EXPECT_LE(cell->cellTitle()->geometry().right(), cell->width());
        EXPECT_LE(cell->cellSubtitle()->geometry().bottom(), cell->height());
        EXPECT_GT(cell->cellTitle()->height(), 0);
    }
    saveScreenshot(QStringLiteral("location_suggestions.png"));
}

TEST_F(KTLocationPopoverScreenshotsTest, ChosenPlaceAtTheSmallestAndLargestRadius)
{
    // Each radius gets a fresh reminder and a new open(). After the loop the picker is the one at
    // 2000 m, and the place-name check at the end looks at that map.
    for (const int radius : {150, 2000}) {
        std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(48.85341, 2.3488).build();
        stored->setLocationName(QStringLiteral("Paris"));
        stored->setLocationActivationRadius(static_cast<std::uint64_t>(radius));
        open(stored);
        expectInside();
        EXPECT_EQ(picker->distanceValue()->text(), QStringLiteral("%1 m").arg(radius));
        // The slider's groove spans the field's width and the texts fit their line.
        EXPECT_EQ(picker->slider()->width(), picker->searchField()->width());
        // A size hint wider than the label would mean a clipped text, and "2000 m" is the longer
        // of the two.
        EXPECT_LE(picker->distanceValue()->sizeHint().width(), picker->distanceValue()->width());
        EXPECT_GE(picker->slider()->geometry().top(), picker->distanceLabel()->geometry().bottom());
        saveScreenshot(QStringLiteral("location_map_%1.png").arg(radius));
    }
    // The place's own name stands beside its pin.
    EXPECT_TRUE(picker->mapView()->drawnPlaceNames().contains(QStringLiteral("Paris")));
}

TEST_F(KTLocationPopoverScreenshotsTest, PermissionCard)
{
    for (const auto& [status, name] :
         {std::pair{AuthorizationStatus::NotDetermined, "ask"}, std::pair{AuthorizationStatus::Denied, "denied"}}) {
        // The status is set before open(), so the card is drawn as the picker's first state and
        // not after a change.
        setStatus(status);
        open(ReminderBuilder().build());
        expectInside();
        saveScreenshot(QStringLiteral("location_permission_%1.png").arg(QString::fromLatin1(name)));
    }
}

} // namespace
