/*
 * Checks the picker's three kinds of row, the permission card and the rules that turn the
 * authorization status into access and asking. The row tests build a row with row(), hand it a
 * value through an onSet call, lay it out again where frames or shortened texts are read, and then
 * compare frames, texts, palette colours or rendered pixels. Hovering is simulated with enter and
 * leave events sent straight to the row. The rows are locals of the test bodies, so they are
 * destroyed before the bundle scope held by the fixture.
 */
#include "location/KTCurrentLocationTableViewCell.h"
#include "location/KTLocationAccessRequestView.h"
#include "location/KTLocationManager.h"
#include "location/KTLocationTableViewCell.h"
#include "location/KTRecentSearchTableViewCell.h"
#include "platform/location/LocationSettings.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "toolkit/KTColor.h"
#include "platform/ui/text/Font.h"
#include "toolkit/KTFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

namespace {

using platform::location::AuthorizationStatus;

TEST(KTLocationManagerTest, AccessAndAskingFollowTheStatus)
{
    struct Case {
        AuthorizationStatus status;
        bool hasAccess;
        bool shouldAsk;
    };
    // An undecided status counts as access and is the one status that still leads to asking.
    // Restricted and Denied give neither, and Authorized gives access with nothing left to ask.
    for (const Case& test :
         {Case{AuthorizationStatus::NotDetermined, true, true}, Case{AuthorizationStatus::Restricted, false, false},
          Case{AuthorizationStatus::Denied, false, false}, Case{AuthorizationStatus::Authorized, true, false}}) {
        platform::location::LocationSettings::storeAuthorizationStatus(test.status);
        // The status number is added to the message because all four cases share these two
        // expectations, and a failure would not say which case it came from.
        EXPECT_EQ(KTLocationManager::hasLocationAccess(), test.hasAccess) << static_cast<int>(test.status);
        EXPECT_EQ(KTLocationManager::shouldAskForLocationAccess(), test.shouldAsk) << static_cast<int>(test.status);
    }
    EXPECT_EQ(KTLocationManager::minimumActivationDistanceInMeters(), 150U);
    EXPECT_EQ(KTLocationManager::maximumActivationDistanceInMeters(), 2000U);
}

class KTLocationRowsTest : public ::testing::Test {
protected:
    // Builds a row as wide as the picker, 340, and shows it before the first layout. Showing
    // matters because a child widget's isVisible() stays false until its ancestors are shown, and
    // the subtitle checks rely on it.
    template <typename Cell> std::unique_ptr<Cell> row(double height)
    {
        std::unique_ptr<Cell> cell = KTBaseThumbnailTableViewCell::make<Cell>();
        cell->setFrame(QRectF(0, 0, 340, height));
        cell->show();
        cell->layoutSubtreeIfNeeded();
        return cell;
    }

    // Takes the colour from the palette's WindowText role, so a row must set its text colours
    // there for the hover checks to see them.
    static QColor textColor(QWidget& widget) { return widget.palette().color(QPalette::WindowText); }

    static void hover(QWidget& widget, bool inside)
    {
        // sendEvent delivers before it returns, so the events can live on the stack and the caller
        // can check the row's new state on its next line.
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&widget, &leave);
        }
    }

    tests::ApplicationBundleScope bundle;
};

TEST_F(KTLocationRowsTest, IdentifiersHeightsAndLayout)
{
    auto current = row<KTCurrentLocationTableViewCell>(KTCurrentLocationTableViewCell::kHeight);
    auto recent = row<KTRecentSearchTableViewCell>(KTRecentSearchTableViewCell::kHeight);
    auto location = row<KTLocationTableViewCell>(KTLocationTableViewCell::kHeight);
    // The ampersand and the tag must come back unchanged in the title check below, neither escaped
    // nor taken for markup.
    recent->onSetRecentSearch(QStringLiteral("Parma & <b>"));
    location->onSetMapItem({QStringLiteral("Berlin"), {{52.5, 13.4}, {QStringLiteral("Germany")}, {}}});
    // The new texts arrived after the layout done in row(), so the frames read below need another
    // one.
    recent->layoutSubtreeIfNeeded();
    location->layoutSubtreeIfNeeded();

    EXPECT_EQ(current->identifier(), QStringLiteral("ktCurrentLocationCellId"));
    EXPECT_EQ(recent->identifier(), QStringLiteral("ktRecentSearchCellId"));
    EXPECT_EQ(location->identifier(), QStringLiteral("ktLocationCellId"));
    EXPECT_EQ(KTCurrentLocationTableViewCell::kHeight, 34);
    EXPECT_EQ(KTRecentSearchTableViewCell::kHeight, 34);
    EXPECT_EQ(KTLocationTableViewCell::kHeight, 58);

    EXPECT_EQ(current->cellTitle()->text(), QStringLiteral("Current Location"));
    EXPECT_EQ(recent->cellTitle()->text(), QStringLiteral("Parma & <b>"));
    for (KTBaseThumbnailTableViewCell* cell :
         std::initializer_list<KTBaseThumbnailTableViewCell*>{current.get(), recent.get(), location.get()}) {
        // The icon starts at 20 and is 16 wide, so it ends at 36 and leaves a gap of 3 before the
        // title at 39.
        const QRectF icon = cell->thumbnailView()->frame();
        EXPECT_EQ(icon.size(), QSizeF(16, 16)) << cell->identifier().toStdString();
        EXPECT_EQ(icon.left(), 20) << cell->identifier().toStdString();
        EXPECT_EQ(cell->cellTitle()->frame().left(), 39) << cell->identifier().toStdString();
        EXPECT_EQ(platform::ui::Font::size(cell->cellTitle()->font()), 13) << cell->identifier().toStdString();
        EXPECT_FALSE(cell->rule()->isVisible()) << cell->identifier().toStdString();
        EXPECT_FALSE(cell->thumbnailView()->image().isNull()) << cell->identifier().toStdString();
        EXPECT_GE(cell->cellTitle()->frame().top(), 0) << cell->identifier().toStdString();
    }
    EXPECT_FALSE(current->cellSubtitle()->isVisible());
    EXPECT_FALSE(recent->cellSubtitle()->isVisible());
    EXPECT_TRUE(location->cellSubtitle()->isVisible());
    // The icons: the base's place 2 above the middle, 1 below it, and 4 below the title's top.
    EXPECT_EQ(current->thumbnailView()->frame().center().y(), 17 - 2);
    // The middle of a row 34 high is 17. This icon, centred at 18, spans 10 to 26, while the
    // current location's, centred at 15, spans 7 to 23.
    EXPECT_EQ(recent->thumbnailView()->frame().center().y(), 17 + 1);
    EXPECT_EQ(location->thumbnailView()->frame().top(), location->cellTitle()->frame().top() + 4);
    // The subtitle's frame overlaps the title's by 3, so a title ending at 30 would put the
    // subtitle's top at 27. The next check makes sure the pair still fits the row's height of 58.
    EXPECT_EQ(location->cellSubtitle()->frame().top(), location->cellTitle()->frame().bottom() - 3);
    EXPECT_LE(location->cellSubtitle()->frame().bottom(), 58);
    EXPECT_EQ(location->subtitle(), QStringLiteral("Germany"));
}

TEST_F(KTLocationRowsTest, ASuggestionShowsItsMatchInDemiBoldCutToTheTitle)
{
    auto cell = row<KTLocationTableViewCell>(KTLocationTableViewCell::kHeight);
    // Both lists hold a start and a length: the ranges as a suggestion delivers them, and the runs
    // expected once they are cut to the title.
    struct Case {
        std::vector<platform::location::TextRange> ranges;
        std::vector<std::pair<qsizetype, qsizetype>> runs;
    };
    const QFont demiBold = KTFont::appFontOfSize(13, KTFontWeightDemiBold);
    // "Paris" has five letters. A range of 40 from 3 keeps the 2 letters left, one starting at 9
    // disappears, and 4 letters from -2 end before index 2, which leaves 2 from the start.
    for (const Case& test : {Case{{{0, 3}}, {{0, 3}}},
                             // Reaching past the title, starting past it, or negative.
                             Case{{{3, 40}}, {{3, 2}}}, Case{{{9, 2}}, {}}, Case{{{-2, 4}}, {{0, 2}}}}) {
        cell->onSetLocalSearchCompletion({QStringLiteral("Paris"), test.ranges, QStringLiteral("France"), nullptr, 0});
        std::vector<std::pair<qsizetype, qsizetype>> runs;
        for (const platform::ui::AttributeRun& run : cell->attributedTitle().attributeRuns()) {
            runs.emplace_back(run.start, run.length);
            // This is not reached when there are no runs, so the comparison of the whole list
            // after the loop is what catches a missing run.
            EXPECT_EQ(run.attributes.font, demiBold);
        }
        EXPECT_EQ(runs, test.runs);
        EXPECT_EQ(cell->subtitle(), QStringLiteral("France"));
        // The title's own font stays the regular one; the heavier weight lives in the runs alone.
        EXPECT_EQ(cell->attributedTitle().font(), KTFont::appFontOfSize(13));
    }
    // The demi-bold letters are drawn heavier: the label's picture differs from the plain one.
    cell->onSetLocalSearchCompletion({QStringLiteral("Paris"), {}, QString(), nullptr, 0});
    cell->layoutSubtreeIfNeeded();
    // Both pictures use the same title and an empty subtitle, so the matched range is the one
    // difference between them.
    const QImage plain = cell->cellTitle()->grab().toImage();
    cell->onSetLocalSearchCompletion({QStringLiteral("Paris"), {{0, 3}}, QString(), nullptr, 0});
    cell->layoutSubtreeIfNeeded();
    EXPECT_NE(cell->cellTitle()->grab().toImage(), plain);
    // A result whose address is unknown has an empty subtitle.
    cell->onSetMapItem({QStringLiteral("Current Location"), {{1, 2}, {}, {}}});
    EXPECT_TRUE(cell->subtitle().isEmpty());
    EXPECT_TRUE(cell->cellSubtitle()->text().isEmpty());
}

TEST_F(KTLocationRowsTest, LongNamesAreCutAtTheTailOnOneLine)
{
    auto cell = row<KTLocationTableViewCell>(KTLocationTableViewCell::kHeight);
    const QString name(QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch upon the Sea"));
    // The same long name serves as title and subtitle, so both lines overflow the row.
    cell->onSetLocalSearchCompletion({name, {{0, 4}}, name, nullptr, 0});
    cell->layoutSubtreeIfNeeded();
    // U+2026 is the ellipsis put in place of the text cut off. The title need only contain it,
    // while the subtitle must end with it.
    EXPECT_TRUE(cell->cellTitle()->text().contains(QChar(0x2026)));
    EXPECT_TRUE(cell->cellSubtitle()->text().endsWith(QChar(0x2026)));
    // One pixel of slack allows for rounding to whole pixels between the text's width and the
    // label's.
    EXPECT_LE(cell->cellTitle()->sizeHint().width(), cell->cellTitle()->width() + 1);
    EXPECT_LE(cell->cellSubtitle()->frame().right(), 340);
}

TEST_F(KTLocationRowsTest, HoverTurnsTheRowPurpleItsTextsWhiteAndItsIconLight)
{
    auto current = row<KTCurrentLocationTableViewCell>(KTCurrentLocationTableViewCell::kHeight);
    auto recent = row<KTRecentSearchTableViewCell>(KTRecentSearchTableViewCell::kHeight);
    auto location = row<KTLocationTableViewCell>(KTLocationTableViewCell::kHeight);
    location->onSetMapItem({QStringLiteral("Berlin"), {{52.5, 13.4}, {QStringLiteral("Germany")}, {}}});
    const std::vector<std::pair<KTBaseThumbnailTableViewCell*, QString>> cells{
        {current.get(), QStringLiteral("currentLocationIcon")},
        {recent.get(), QStringLiteral("recentSearchIcon")},
        {location.get(), QStringLiteral("mapMarker")}};
    // Each row's hover icon is named after its resting one with "Light" added, as in
    // mapMarkerLight. Both sides are rendered at 16 by 16 so that their pixels can be compared.
    for (const auto& [cell, icon] : cells) {
        const QImage resting = cell->thumbnailView()->image().rendered(QSizeF(16, 16));
        EXPECT_EQ(resting, platform::ui::Image::named(icon).rendered(QSizeF(16, 16)));
        hover(*cell, true);
        EXPECT_TRUE(cell->mouseEntered());
        // The pixel at 2, 2 lies well left of the icon, which starts at 20, so it shows the row's
        // background.
        EXPECT_EQ(cell->grab().toImage().pixelColor(2, 2), QColor(0x82, 0x69, 0xa8)) << icon.toStdString();
        EXPECT_EQ(textColor(*cell->cellTitle()), QColor(Qt::white));
        EXPECT_EQ(cell->thumbnailView()->image().rendered(QSizeF(16, 16)),
                  platform::ui::Image::named(icon + QStringLiteral("Light")).rendered(QSizeF(16, 16)));
        hover(*cell, false);
        EXPECT_FALSE(cell->mouseEntered());
        EXPECT_NE(cell->grab().toImage().pixelColor(2, 2), QColor(0x82, 0x69, 0xa8));
        EXPECT_EQ(textColor(*cell->cellTitle()), QColor(0x33, 0x33, 0x33));
        EXPECT_EQ(cell->thumbnailView()->image().rendered(QSizeF(16, 16)), resting);
    }
    // Read after the loop, so these two also show that a finished hover leaves the subtitle grey
    // and without a background of its own.
    EXPECT_EQ(textColor(*location->cellSubtitle()), QColor(0x68, 0x68, 0x68));
    EXPECT_FALSE(location->cellSubtitle()->backgroundColor().isValid());
}

TEST_F(KTLocationRowsTest, ThePermissionCardAsksForLocationAccess)
{
    std::unique_ptr<KTLocationAccessRequestView> card = KTBasePermissionsView::make<KTLocationAccessRequestView>();
    EXPECT_EQ(card->titleLabel()->string(), QStringLiteral("Reminders for places"));
    // The card offers its action but no way to dismiss it.
    EXPECT_TRUE(card->showActionButton());
    EXPECT_FALSE(card->showDismissButton());
    EXPECT_FALSE(card->icon()->image().isNull());
}

} // namespace
