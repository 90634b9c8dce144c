/*
 * Places participant rows in a visible host widget and checks their constraints, frames, palettes
 * and hover behaviour. place() builds a row through the make factory, fills it and lays it out. A
 * change to a row afterwards needs layOut() before frames are read. Hovering is simulated with
 * enter and leave events sent straight to the row, and HoverCell is the variant that reacts to
 * them.
 */
#include "toolkit/KTParticipantTableViewCell.h"

#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::ui::View;

// A row that follows the mouse, as the place-search rows do.
class HoverCell : public KTParticipantTableViewCell {
public:
    // The switch that makes the row react to enter events; the plain row in the hover test stays
    // unaffected by them.
    bool showsHoverState() const override { return true; }
    // The base adds its constraints first; the counter then shows how often the factory reaches
    // this override.
    void addConstraints() override
    {
        KTParticipantTableViewCell::addConstraints();
        ++addConstraintsCount;
    }
    int addConstraintsCount = 0;
};

class KTParticipantTableViewCellTest : public ::testing::Test {
protected:
    // The caller owns the row although it sits in the host. As a local variable it is destroyed
    // before the fixture's host, and so leaves its parent in time.
    template <typename T> std::unique_ptr<T> place()
    {
        std::unique_ptr<T> cell = KTBaseThumbnailTableViewCell::make<T>();
        View& root = View::of(host);
        root.setFrame(QRectF(0, 0, 320, 60));
        root.addSubview(*cell);
        cell->setFrame(QRectF(0, 0, 320, 60));
        cell->cellTitle()->setText(QStringLiteral("Ada Lovelace"));
        cell->cellSubtitle()->setText(QStringLiteral("ada@example.com"));
        QImage picture(76, 76, QImage::Format_ARGB32);
        picture.fill(QColor(0x7f, 0x73, 0xa1));
        cell->thumbnailView()->setImage(platform::ui::Image(picture));
        // Away from the pointer, which rests at the screen's origin.
        host.move(400, 400);
        host.show();
        layOut();
        return cell;
    }

    // Draining before the layout pass lets queued changes take part in it.
    void layOut()
    {
        tests::drainMainQueue();
        View::of(host).layoutSubtreeIfNeeded();
    }

    // Renders the widget anew on each call, so it shows the current state without waiting for a
    // repaint.
    static QColor pixelAt(QWidget& widget, const QPoint& point) { return widget.grab().toImage().pixelColor(point); }

    QWidget host;
};

TEST_F(KTParticipantTableViewCellTest, TheTitleSitsByWhetherASubtitleIsShown)
{
    auto cell = place<KTParticipantTableViewCell>();
    EXPECT_TRUE(cell->cellSubtitle()->isHidden());
    // The offset from the row's middle: in a row 60 high the title's centre lies at 30 - 2 = 28.
    EXPECT_EQ(cell->cellTitle()->centerYConstraint()->constant(), -2);
    EXPECT_DOUBLE_EQ(cell->cellTitle()->frame().center().y(), 30 - 2) << "level with the picture";
    EXPECT_DOUBLE_EQ(cell->thumbnailView()->frame().center().y(), 30 - 2);
    // The source picture is 76 by 76, so the size comes from the row's constraints and not from
    // the image.
    EXPECT_EQ(cell->thumbnailView()->frame().size(), QSizeF(38, 38));
    EXPECT_EQ(cell->cellTitle()->frame().left(), 38 + 14);

    cell->onSetShowSubtitle(true);
    layOut();

    const double title = cell->cellTitle()->sizeHint().height();
    const double subtitle = cell->cellSubtitle()->sizeHint().height();
    // With heights of 20 for the title and 16 for the subtitle, this is 2 - floor((10 + 16) / 2) =
    // -11, which puts the title's centre at 19. Rounding down keeps the offset a whole number.
    const double expected = 2 - std::floor((title / 2 + subtitle) / 2);
    EXPECT_FALSE(cell->cellSubtitle()->isHidden());
    EXPECT_EQ(cell->cellTitle()->centerYConstraint()->constant(), expected);
    EXPECT_LT(expected, -2) << "the title rises above the picture's level";
    EXPECT_DOUBLE_EQ(cell->cellTitle()->frame().center().y(), 30 + expected);
    EXPECT_EQ(cell->cellSubtitle()->frame().top(), cell->cellTitle()->frame().bottom());
    EXPECT_EQ(cell->cellSubtitle()->frame().left(), cell->cellTitle()->frame().left());
    // A line one pixel high along the bottom edge, over the full width.
    EXPECT_EQ(cell->rule()->frame(), QRectF(0, 59, 320, 1));

    const QImage shot = host.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("KTParticipantTableViewCell.png")));

    // Going back must undo the raised title, not just hide the subtitle.
    cell->onSetShowSubtitle(false);
    layOut();
    EXPECT_EQ(cell->cellTitle()->centerYConstraint()->constant(), -2);
}

TEST_F(KTParticipantTableViewCellTest, OnlyARowThatShowsTheHoverStateTurnsPurpleUnderTheMouse)
{
    auto plain = place<KTParticipantTableViewCell>();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(plain.get(), &enter);
    EXPECT_FALSE(plain->mouseEntered());
    EXPECT_EQ(plain->cellSubtitle()->palette().color(QPalette::WindowText), QColor(0x91, 0x91, 0x91));
    // The host is shared, so the first row has to go before the next one takes the same place.
    plain.reset();

    auto hover = place<HoverCell>();
    EXPECT_EQ(hover->addConstraintsCount, 1) << "the subclass's step runs once, at creation";
    // A row that can show the hover state starts with a darker subtitle than the plain row's 0x91
    // grey.
    EXPECT_EQ(hover->cellSubtitle()->palette().color(QPalette::WindowText), QColor(0x68, 0x68, 0x68));

    QCoreApplication::sendEvent(hover.get(), &enter);
    EXPECT_TRUE(hover->mouseEntered());
    EXPECT_EQ(hover->cellTitle()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // A point near the right end and the top, clear of the texts and of the rule at the bottom.
    EXPECT_EQ(pixelAt(*hover, QPoint(300, 5)), QColor(0x82, 0x69, 0xa8));
    EXPECT_FALSE(hover->cellSubtitle()->backgroundColor().isValid())
        << "the white subtitle text must not sit on a white background";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hover.get(), &leave);
    EXPECT_FALSE(hover->mouseEntered());
    EXPECT_EQ(hover->cellTitle()->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));

    QCoreApplication::sendEvent(hover.get(), &enter);
    // No leave event is sent here, so the update itself has to clear the hover state.
    hover->updateTrackingAreas();
    EXPECT_FALSE(hover->mouseEntered()) << "a tracking update starts not hovered";
}

} // namespace
