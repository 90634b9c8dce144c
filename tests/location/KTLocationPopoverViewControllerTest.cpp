/*
 * Exercises the location picker through its widgets: keys go to the search field, clicks to table
 * rows, and the results are read from the visible rows, the map and the reminder being edited. A
 * test usually prepares recents, permission status or a fix, calls open(), acts, waits, and then
 * checks. Searches and fixes answer asynchronously, so runUntil() waits for the answer and
 * settle() lets the view catch up before it is read. The list and the map share the popover, and
 * showsList() and showsMap() tell which side is up. Two picker classes are covered, one suggesting
 * places at each keystroke and a base one that searches on Return.
 */
#include "location/KTCurrentLocationTableViewCell.h"
#include "location/KTLocationManager.h"
#include "location/KTLocationTableViewCell.h"
#include "location/KTRecentSearchTableViewCell.h"
#include "platform/location/LocalSearchCompleter.h"
#include "platform/location/MapProjection.h"
#include "platform/location/PinAnnotationView.h"
#include "tests/location/support/PickerFixture.h"
#include "tests/support/KeyEvents.h"
#include "tests/support/MouseEvents.h"
#include "toolkit/KTFont.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace {

using platform::location::AuthorizationStatus;
using platform::location::MapView;
using tests::ReminderBuilder;

class KTLocationPopoverViewControllerTest : public tests::PickerFixture {
protected:
    // Settles after the click, so a switch between list and map has ended when the caller checks.
    // What waits for a search or a fix still needs its own runUntil().
    void clickRow(int row)
    {
        tests::clickAt(*picker->tableView(), picker->tableView()->rectOfRow(row).center());
        settle();
    }

    // A click into the search field: the next keystroke begins an editing session.
    void clickSearchField() { tests::clickCentre(*picker->searchField()); }

    void type(const QString& text) { tests::typeText(*picker->searchField(), text); }

    void pressReturn() { tests::pressKey(*picker->searchField(), Qt::Key_Return); }

    // Return, and its search's answer in the list.
    void runSearch()
    {
        pressReturn();
        // A failed ASSERT leaves only this helper, and the calling test goes on. The search object
        // has to exist right after the key press, because the wait below asks it whether it has
        // finished.
        ASSERT_TRUE(picker->localSearch());
        ASSERT_TRUE(tests::runUntil([&] { return !picker->localSearch()->isSearching(); }));
        settle();
    }

    // What the list shows: each row's identifier and title.
    QStringList rows()
    {
        QStringList shown;
        platform::ui::TableView& table = *picker->tableView();
        for (int row = 0; row < table.numberOfRows(); ++row) {
            // A row whose view is not a thumbnail cell adds an empty string, so list positions
            // keep matching row numbers. Location cells are read through their attributed title,
            // which carries the bold prefix; string() gives the text without it.
            auto* cell = dynamic_cast<KTBaseThumbnailTableViewCell*>(table.viewAtColumn(0, row, true));
            QString title = cell ? cell->cellTitle()->text() : QString();
            if (auto* location = dynamic_cast<KTLocationTableViewCell*>(cell)) {
                title = location->attributedTitle().string();
            }
            shown.append(title);
        }
        return shown;
    }

    // Both sides are tested, so a state with list and map visible together, or with both hidden
    // under the permission card, counts as neither list nor map.
    bool showsList() { return shows(picker->scrollView()) && !shows(picker->mapView()); }
    bool showsMap()
    {
        return shows(picker->mapView()) && shows(picker->activationRing()) && shows(picker->slider()) &&
               !shows(picker->scrollView());
    }
};

TEST_F(KTLocationPopoverViewControllerTest, WithoutAPlaceItOpensOnTheListAt390Points)
{
    // Recents are stored before open() so that the new picker finds them. They follow the
    // current-location row in stored order: Berlin, then Parma.
    platform::UserDefaults::standard().setStringArray(QStringList{QStringLiteral("Berlin"), QStringLiteral("Parma")},
                                                      KTLegacyLocationPopoverViewController::kRecentsAutosaveName);
    open(ReminderBuilder().titled(QStringLiteral("Buy bread")).build());

    EXPECT_TRUE(showsList());
    EXPECT_FALSE(picker->locationAccessView()->isVisible());
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Current Location"), QStringLiteral("Berlin"), QStringLiteral("Parma")}));
    // back() on an empty vector is undefined, hence the ASSERT. The last height reported to the
    // host has to agree with the height the view really has.
    ASSERT_FALSE(host.heights.empty());
    EXPECT_EQ(host.heights.back(), 390);
    EXPECT_EQ(picker->view()->height(), 390);
    EXPECT_TRUE(picker->searchField()->text().isEmpty());
    EXPECT_TRUE(picker->creditLabel()->isVisible());
    EXPECT_EQ(picker->creditLabel()->text(), QStringLiteral("Places from GeoNames (CC BY 4.0)"));
}

TEST_F(KTLocationPopoverViewControllerTest, AStoredPlaceOpensOnTheMapWithPinRingRadiusAndName)
{
    // One coordinate of zero is still a place.
    for (const auto& [latitude, longitude] : {std::pair{48.85341, 2.3488}, std::pair{0.0, 2.3488}}) {
        // The pair (0, 2.3488) guards against testing each coordinate for zero on its own. A
        // cleared place has both at zero, as the clear-button test shows.
        std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(latitude, longitude).build();
        stored->setLocationName(QStringLiteral("Paris"));
        stored->setLocationActivationRadius(300);
        open(stored);

        EXPECT_TRUE(showsMap()) << latitude;
        EXPECT_TRUE(picker->creditLabel()->isVisible());
        EXPECT_GE(picker->creditLabel()->geometry().top(), picker->slider()->geometry().bottom());
        EXPECT_EQ(picker->searchField()->text(), QStringLiteral("Paris"));
        EXPECT_EQ(picker->distanceValue()->text(), QStringLiteral("300 m"));
        EXPECT_EQ(picker->distanceLabel()->text(), QStringLiteral("DISTANCE"));
        EXPECT_EQ(picker->slider()->value(), 300);
        ASSERT_EQ(picker->mapView()->annotations().size(), 1U);
        platform::location::PinAnnotationView* pin = picker->mapView()->viewForAnnotation(0);
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->reuseIdentifier(), QStringLiteral("ktReusablePinView"));
        EXPECT_EQ(pin->pinTintColor(), QColor(0x82, 0x69, 0xa8));
        EXPECT_TRUE(pin->canShowCallout());
        EXPECT_TRUE(pin->isVisible());
        // The pin's tip stands on the place, in the middle of the map, inside the ring.
        const QPointF tip = pin->frame().topLeft() + platform::location::PinAnnotationView::tipOffset();
        // The tip is the view's top-left corner plus the tip offset, in map coordinates. It may be
        // 1 point off the centre, which leaves room for rounding.
        EXPECT_NEAR(tip.x(), picker->mapView()->width() / 2.0, 1);
        EXPECT_NEAR(tip.y(), picker->mapView()->height() / 2.0, 1);
        // Opening changed nothing.
        EXPECT_EQ(reminder->locationActivationRadius(), 300U);
        // Opening moves the slider to 300 and fills the field with the name; neither may write a
        // different value back to the reminder.
        EXPECT_EQ(reminder->locationName(), QStringLiteral("Paris"));
    }
}

TEST_F(KTLocationPopoverViewControllerTest, TheSliderWritesTheRadiusAndTheRingSpansTheCircle)
{
    std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(48.85341, 2.3488).build();
    stored->setLocationName(QStringLiteral("Paris"));
    stored->setLocationActivationRadius(150);
    open(stored);

    // The value is set in code, without a drag, and still has to reach both the reminder and the
    // distance text.
    picker->slider()->setValue(500);
    settle();
    EXPECT_EQ(reminder->locationActivationRadius(), 500U);
    EXPECT_EQ(picker->distanceValue()->text(), QStringLiteral("500 m"));

    // The ring's top and bottom edges, read off the map, lie 1,000 m apart.
    MapView& map = *picker->mapView();
    // Siblings in the popover's view.
    const QRect ring = picker->activationRing()->geometry().translated(-map.pos());
    // The ring is 200 points high with 20 points above it. At a radius of 500 m it spans 1,000 m,
    // so one point stands for 5 m.
    EXPECT_EQ(ring.top(), 20);
    EXPECT_EQ(ring.height(), 200);
    EXPECT_EQ(ring.width(), ring.height());
    const auto top = map.convertPoint(QPointF(map.width() / 2.0, ring.top()));
    // The lower edge is top + height = 220. QRect::bottom() would give 219, one point less, and at
    // 5 m a point the result would miss the 1 m tolerance below.
    const auto bottom = map.convertPoint(QPointF(map.width() / 2.0, ring.top() + ring.height()));
    // Map points grow towards the south, so bottom minus top is positive. The length of a map
    // point depends on the latitude in this projection, so the factor is taken at the place's own
    // latitude. The distance between the two coordinates is a second measure of the same span,
    // with a slightly wider tolerance.
    const double metres = (platform::location::MapProjection::mapPointForCoordinate(bottom).y() -
                           platform::location::MapProjection::mapPointForCoordinate(top).y()) *
                          platform::location::MapProjection::metersPerMapPointAtLatitude(48.85341);
    EXPECT_NEAR(metres, 1000, 1);
    EXPECT_NEAR(top.distanceTo(bottom), 1000, 2);
    EXPECT_TRUE(map.drawnPlaceNames().isEmpty() || !map.drawnPlaceNames().contains(QStringLiteral("Berlin")));
}

// Types "P", "Pa" and "Par" one key at a time and expects a full replacement of the rows after
// each. The first two prefixes give the same five places; the third drops Paulo Afonso and São
// Paulo. São Paulo matches by its second word, so a prefix may begin a later word of the name.
TEST_F(KTLocationPopoverViewControllerTest, EachKeystrokeReplacesTheSuggestionsWithThePrefixInBold)
{
    KTLocationPopoverViewController& search = open(ReminderBuilder().build());
    clickSearchField();
    const std::vector<std::pair<QString, QStringList>> steps{
        {QStringLiteral("P"),
         {QStringLiteral("Paris"), QStringLiteral("Parma"), QStringLiteral("Paulo Afonso"), QStringLiteral("Paris"),
          QStringLiteral("São Paulo")}},
        {QStringLiteral("a"),
         {QStringLiteral("Paris"), QStringLiteral("Parma"), QStringLiteral("Paulo Afonso"), QStringLiteral("Paris"),
          QStringLiteral("São Paulo")}},
        {QStringLiteral("r"), {QStringLiteral("Paris"), QStringLiteral("Parma"), QStringLiteral("Paris")}},
    };
    for (const auto& [key, titles] : steps) {
        type(key);
        // The search has to be running as soon as the key is handled. If it were not, the wait
        // below would end at once and the rows of the previous prefix would be compared.
        ASSERT_TRUE(search.searchCompleter()->isSearching());
        ASSERT_TRUE(tests::runUntil([&] { return !search.searchCompleter()->isSearching(); }));
        settle();
        // mid(1) leaves out the current-location row, which stays on top whatever is typed.
        EXPECT_EQ(rows().mid(1), titles) << key.toStdString();
    }
    auto* first = dynamic_cast<KTLocationTableViewCell*>(picker->tableView()->viewAtColumn(0, 1, true));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->identifier(), QStringLiteral("ktLocationCellId"));
    // One run from 0 with length 3 covers just "Par" of "Paris"; the rest of the title has no
    // attributes of its own.
    ASSERT_EQ(first->attributedTitle().attributeRuns().size(), 1U);
    const platform::ui::AttributeRun& bold = first->attributedTitle().attributeRuns().front();
    EXPECT_EQ(bold.start, 0);
    EXPECT_EQ(bold.length, 3);
    ASSERT_TRUE(bold.attributes.font);
    EXPECT_EQ(bold.attributes.font->weight(), KTFont::appFontOfSize(13, KTFontWeightDemiBold).weight());
    EXPECT_EQ(first->subtitle(), QStringLiteral("Île-de-France Region, France"));
    EXPECT_TRUE(showsList());
}

TEST_F(KTLocationPopoverViewControllerTest, TheBasePickerShowsNothingUntilReturn)
{
    open<KTLegacyLocationPopoverViewController>(ReminderBuilder().build());
    clickSearchField();
    type(QStringLiteral("Par"));
    // Nothing is expected to happen, so there is no condition to wait for. The 100 ms give a
    // suggestion time to turn up if the base picker asked for one.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Current Location")});
    runSearch();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Current Location"), QStringLiteral("Paris"), QStringLiteral("Parma"),
                                   QStringLiteral("Paris")}));
}

TEST_F(KTLocationPopoverViewControllerTest, ReturnSearchesAndKeepsTheFiveLatestSearches)
{
    open(ReminderBuilder().build());
    clickSearchField();
    // Six searches with five different texts. After Salem the order is Salem, Paris, Berlin,
    // Parma, Dallas; the second Berlin moves to the front and adds no entry, so Dallas is still
    // there at the end.
    const QStringList searches{QStringLiteral("Dallas"), QStringLiteral("Parma"), QStringLiteral("Berlin"),
                               QStringLiteral("Paris"),  QStringLiteral("Salem"), QStringLiteral("Berlin")};
    for (const QString& search : searches) {
        picker->searchField()->clear();
        type(search);
        runSearch();
    }
    // The last search's results: the Berlins, the larger first, with their addresses.
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Current Location"), QStringLiteral("Berlin"), QStringLiteral("Berlin")}));
    auto* second = dynamic_cast<KTLocationTableViewCell*>(picker->tableView()->viewAtColumn(0, 2, true));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->subtitle(), QStringLiteral("New Hampshire, United States of America"));
    const QStringList recents{QStringLiteral("Berlin"), QStringLiteral("Salem"), QStringLiteral("Paris"),
                              QStringLiteral("Parma"), QStringLiteral("Dallas")};
    EXPECT_EQ(picker->searchField()->recentSearches(), recents);
    // The key is written out here, so a change of the name under which recents are stored fails
    // the test, as such a change would lose the recents already saved.
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(QStringLiteral("ktRecentAutosavesName")), recents);
}

TEST_F(KTLocationPopoverViewControllerTest, ChoosingAResultWritesThePlaceAndShowsTheMap)
{
    open(ReminderBuilder().build());
    clickSearchField();
    type(QStringLiteral("winston"));
    // Waits for the current-location row plus one suggestion. The lower-case "winston" has to find
    // Winston-Salem, so matching ignores case.
    ASSERT_TRUE(tests::runUntil([&] { return rows().size() == 2; }));
    settle();
    clickRow(1);
    // A suggestion is resolved to a place by a further asynchronous step, so the name may arrive
    // after the click has settled. The Return result further down is checked right after
    // clickRow(), without such a wait.
    ASSERT_TRUE(tests::runUntil([&] { return reminder->locationName().has_value(); }));
    settle();
    EXPECT_EQ(reminder->locationName(), QStringLiteral("Winston-Salem"));
    EXPECT_DOUBLE_EQ(reminder->locationLatitude(), 36.09986);
    EXPECT_DOUBLE_EQ(reminder->locationLongitude(), -80.24422);
    EXPECT_TRUE(showsMap());
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral("Winston-Salem"));
    EXPECT_EQ(host.heights.back(), 390);

    // A search result (Return) is chosen the same way.
    clickSearchField();
    // The click brings the list back in place of the map. That switch has to end before the new
    // text is typed and a row is clicked.
    settle();
    picker->searchField()->clear();
    type(QStringLiteral("Dallas"));
    runSearch();
    clickRow(1);
    EXPECT_EQ(reminder->locationName(), QStringLiteral("Dallas"));
    EXPECT_TRUE(showsMap());
}

TEST_F(KTLocationPopoverViewControllerTest, ClearEmptiesTheFieldAndThePlaceButKeepsTheRadius)
{
    platform::UserDefaults::standard().setStringArray(QStringList{QStringLiteral("Parma")},
                                                      KTLegacyLocationPopoverViewController::kRecentsAutosaveName);
    std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(44.80107, 10.32852).build();
    stored->setLocationName(QStringLiteral("Parma"));
    stored->setLocationActivationRadius(800);
    open(stored);
    ASSERT_TRUE(showsMap());

    // This is the object name Qt gives the built-in clear action of a QLineEdit. It is found only
    // while the clear button is enabled, and triggering it takes the same path as a click on the
    // button.
    QAction* clear = picker->searchField()->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    ASSERT_TRUE(clear);
    clear->trigger();
    settle();
    EXPECT_TRUE(picker->searchField()->text().isEmpty());
    // Latitude and longitude both at zero, together with no name, stand for "no place". The radius
    // of 800 is left alone, so a place chosen next starts with it.
    EXPECT_EQ(reminder->locationLatitude(), 0);
    EXPECT_EQ(reminder->locationLongitude(), 0);
    EXPECT_FALSE(reminder->locationName());
    EXPECT_EQ(reminder->locationActivationRadius(), 800U);
    EXPECT_TRUE(showsList());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Current Location"), QStringLiteral("Parma")}));
    EXPECT_TRUE(picker->mapView()->annotations().empty());
}

TEST_F(KTLocationPopoverViewControllerTest, TheCurrentLocationRowWaitsForAFix)
{
    // Given no fix yet (the receiver sends nothing).
    open(ReminderBuilder().build());
    // The click is remembered as a pending choice. Writing at once would store the coordinates 0,
    // 0, which elsewhere mean that there is no place.
    clickRow(0);
    // Then nothing is written, and certainly not 0, 0 under the current-location name.
    EXPECT_FALSE(reminder->locationName());
    EXPECT_EQ(reminder->locationLatitude(), 0);
    EXPECT_TRUE(showsList());

    // When the fix comes, the choice takes it.
    sendFix(52.52437, 13.41053);
    ASSERT_TRUE(tests::runUntil([&] { return reminder->locationName().has_value(); }));
    settle();
    EXPECT_EQ(reminder->locationName(), QStringLiteral("Current Location"));
    // The fix is compared within 0.0001 degrees, about 11 m in latitude, not for exact equality.
    EXPECT_NEAR(reminder->locationLatitude(), 52.52437, 1e-4);
    EXPECT_NEAR(reminder->locationLongitude(), 13.41053, 1e-4);
    EXPECT_TRUE(showsMap());
    // Once the awaited fix has come, the picker stops asking for updates.
    EXPECT_FALSE(picker->locationManager()->isUpdating());

    // With the fix held, the row writes at once.
    reminder->setLocationName(std::nullopt);
    // Only the name was removed, so its return shows that the second click wrote again. There is
    // no runUntil() this time: a held fix must be used within the click.
    clickSearchField();
    settle();
    clickRow(0);
    EXPECT_EQ(reminder->locationName(), QStringLiteral("Current Location"));
}

TEST_F(KTLocationPopoverViewControllerTest, TheFixFavoursNearbyPlacesWithoutOneNothingIsFavoured)
{
    open<KTLegacyLocationPopoverViewController>(ReminderBuilder().build());
    clickSearchField();
    type(QStringLiteral("Paris"));
    runSearch();
    EXPECT_EQ(rows().size(), 3);
    // Without a fix the request carries no region, and the Paris in France comes first.
    ASSERT_FALSE(picker->localSearch()->request().region);
    auto* first = dynamic_cast<KTLocationTableViewCell*>(picker->tableView()->viewAtColumn(0, 1, true));
    EXPECT_EQ(first->subtitle(), QStringLiteral("Île-de-France Region, France"));

    fixAt(32.78306, -96.80667);
    // The old picker goes first, so the new one starts with an empty field and receives the fix
    // set above. `first` points into the old table and is fetched again before its next use.
    picker.reset();
    open<KTLegacyLocationPopoverViewController>(ReminderBuilder().build());
    // The region has to be known when Return starts the search, so the fix must have arrived
    // before that. The row count stays at 3: the region changes the order of the two places and
    // removes neither.
    ASSERT_TRUE(tests::runUntil([&] { return picker->locationManager()->location().has_value(); }));
    clickSearchField();
    type(QStringLiteral("Paris"));
    runSearch();
    ASSERT_TRUE(picker->localSearch()->request().region);
    EXPECT_EQ(rows().size(), 3);
    first = dynamic_cast<KTLocationTableViewCell*>(picker->tableView()->viewAtColumn(0, 1, true));
    EXPECT_EQ(first->subtitle(), QStringLiteral("Texas, United States of America"));
}

TEST_F(KTLocationPopoverViewControllerTest, ThePermissionCardsThreeStates)
{
    // `card` says whether the permission card shows, and `button` whether it offers to ask. Asking
    // makes sense only while the status is undetermined; after a refusal or under a restriction
    // the card stands alone.
    struct Case {
        AuthorizationStatus status;
        bool card;
        bool button;
    };
    for (const Case& test :
         {Case{AuthorizationStatus::NotDetermined, true, true}, Case{AuthorizationStatus::Denied, true, false},
          Case{AuthorizationStatus::Restricted, true, false}, Case{AuthorizationStatus::Authorized, false, false}}) {
        setStatus(test.status);
        // The reminder has a place, so the authorized case has to open on the map, while under the
        // card the controls of both sides stay hidden.
        std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(48.85341, 2.3488).build();
        open(stored);
        const int status = static_cast<int>(test.status);
        EXPECT_EQ(picker->locationAccessView()->isVisible(), test.card) << status;
        if (test.card) {
            EXPECT_EQ(picker->locationAccessView()->enableButton()->isVisible(), test.button) << status;
            EXPECT_FALSE(picker->locationAccessView()->dismissButton()->isVisible()) << status;
            for (QWidget* under : std::initializer_list<QWidget*>{
                     picker->searchField(), picker->scrollView(), picker->creditLabel(), picker->mapView(),
                     picker->distanceLabel(), picker->distanceValue(), picker->slider(), picker->activationRing()}) {
                EXPECT_FALSE(under->isVisible()) << status << " " << under->metaObject()->className();
            }
        } else {
            EXPECT_TRUE(showsMap());
        }
    }
}

TEST_F(KTLocationPopoverViewControllerTest, AskingThenGettingAFixHidesTheCard)
{
    // Given the system was never asked and a receiver with a fix.
    setStatus(AuthorizationStatus::NotDetermined);
    // The fix is made ready before the button is pressed, so it can come as soon as updates start.
    // Opening alone must not start them, which the isUpdating() check confirms.
    fixAt(48.85341, 2.3488);
    open(ReminderBuilder().build());
    ASSERT_TRUE(picker->locationAccessView()->isVisible());
    EXPECT_FALSE(picker->locationManager()->isUpdating());

    // When the card's button is pressed, the system is asked; its fix grants access.
    tests::clickCentre(*picker->locationAccessView()->enableButton());
    // The card hides on the change of status, which follows the click asynchronously. Only then
    // are the list, the search field and the held fix checked.
    ASSERT_TRUE(tests::runUntil([&] { return !picker->locationAccessView()->isVisible(); }));
    settle();
    EXPECT_EQ(KTLocationManager::authorizationStatus(), AuthorizationStatus::Authorized);
    EXPECT_TRUE(showsList());
    EXPECT_TRUE(picker->searchField()->isVisible());
    ASSERT_TRUE(picker->locationManager()->location());

    // A later refusal brings the card back without its button.
    platform::location::LocationManager::changeAuthorizationStatus(AuthorizationStatus::Denied);
    // The change reaches the open picker by notification, without a new open(). The list has to
    // disappear under the card again.
    settle();
    EXPECT_TRUE(picker->locationAccessView()->isVisible());
    EXPECT_FALSE(picker->locationAccessView()->enableButton()->isVisible());
    EXPECT_FALSE(picker->scrollView()->isVisible());
}

TEST_F(KTLocationPopoverViewControllerTest, AGrantWhileOpenBringsBackTheSideLastShown)
{
    // The picker opens under the card with a stored place, so the map has not been visible yet.
    // The grant has to reveal the side that suits the reminder, here the map and not the list.
    setStatus(AuthorizationStatus::Denied);
    std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(48.85341, 2.3488).build();
    stored->setLocationName(QStringLiteral("Paris"));
    open(stored);
    ASSERT_TRUE(picker->locationAccessView()->isVisible());
    platform::location::LocationManager::changeAuthorizationStatus(AuthorizationStatus::Authorized);
    settle();
    EXPECT_FALSE(picker->locationAccessView()->isVisible());
    EXPECT_TRUE(showsMap());
}

TEST_F(KTLocationPopoverViewControllerTest, QuickHandsAndLateSearches)
{
    std::shared_ptr<KTReminderObject> stored = ReminderBuilder().at(48.85341, 2.3488).build();
    stored->setLocationName(QStringLiteral("Paris"));
    open(stored);

    // The focus alone begins no editing: the map stays.
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // The event is sent straight to the field, so it gets focus without a click or a key. Only
    // those begin editing and switch to the list.
    QApplication::sendEvent(picker->searchField(), &focus);
    settle();
    EXPECT_TRUE(showsMap());

    // Editing starts and the place is chosen again before the switch to the list has ended: the map stays.
    clickSearchField();
    type(QStringLiteral("x"));
    // A single tick starts the switch to the list but does not end it. Choosing the place now has
    // to win over the end of that running animation, which would otherwise hide the map.
    tick();
    picker->onSetMapItem(picker->mapItem());
    settle();
    EXPECT_TRUE(showsMap());

    // Return twice: one search, one answer.
    clickSearchField();
    settle();
    picker->searchField()->clear();
    type(QStringLiteral("Berlin"));
    // runSearch() presses Return again while this search may still be running. The 50 ms
    // afterwards leave time for a second answer; three rows, the current location and two Berlins,
    // show that nothing was added twice.
    pressReturn();
    runSearch();
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(rows().size(), 3);

    // A search still running when the picker goes finds nothing to fill.
    pressReturn();
    // The picker is destroyed with its search pending, and then its window. The 100 ms let the
    // answer arrive without a receiver: its callback must not touch the destroyed picker, and the
    // reminder keeps its place.
    picker.reset();
    window.reset();
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(reminder->locationName(), QStringLiteral("Paris"));
}

} // namespace
