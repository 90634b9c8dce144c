/*
 * Renders toolkit controls to PNG files and checks that they paint something, or the right colour
 * at a chosen point. Most tests set up a control and hand it to shoot(), which grabs a fresh stage
 * empty, adds the control, lays it out and grabs again; Shot then compares the two pictures pixel
 * by pixel. State has to be set before shoot(), since the picture is taken inside it. The last
 * test builds a whole screen in a window and goes through the layout steps itself. The checks are
 * loose on purpose of looks: the saved pictures are there for the eye.
 */
#include "service/KTSettingsObject.h"
#include "toolkit/KTBasePermissionsView.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTCheckButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTRoundedCornerView.h"
#include "toolkit/KTSegmentControl.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using platform::ui::Attribute;
using platform::ui::Image;
using platform::ui::View;

// Shifts the widget within its picture: at a device pixel ratio of 1, the widget's point (80, 60)
// is the picture's (100, 80).
constexpr int kMargin = 20;
// The largest difference per colour channel, inclusive: 130 and 138 count as the same, 130 and 139
// do not.
constexpr int kTolerance = 8;
// The stage of a view that takes its own height.
constexpr int kFreeHeight = 60;

QColor hex(const char* color)
{
    return KTColor::colorFromHexString(QString::fromLatin1(color));
}

// All three channels must agree; alpha is left out.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= kTolerance && std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// A picture of the widget on its stage, with the stage alone to tell what the widget drew.
struct Shot {
    // Taken with the widget in place.
    QImage image;
    // Must have the size of image, because drawn() indexes both with the same coordinates.
    QImage stage;

    // How many pixels the widget changed.
    int drawn() const
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Each pixel is compared with the same spot of the bare stage, because the stage
                // may be a gradient with no single background colour. Paint within the tolerance
                // of the stage is not counted, so the result can be lower than the painted area.
                if (!near(image.pixelColor(x, y), stage.pixelColor(x, y))) {
                    ++count;
                }
            }
        }
        return count;
    }
};

// Every view and control of the toolkit, in its states, drawn on the purple
// of the screens and kept as "gallery/<name>.png" in the build tree for a look.
class KTGalleryTest : public ::testing::Test {
protected:
    // The settings object is shared and outlives the test, so a layout mode changed by a test body
    // is put back here. The queue is drained while the members still exist; after this body they
    // go in reverse order, the stages last.
    ~KTGalleryTest() override
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        tests::drainMainQueue();
    }

    // Takes the widget, shows it at the size (a height of 0 leaves it its own) on a stage with a margin,
    // and returns the picture. Rows and text views live on white, everything else on the screens' purple.
    // The stage, and so the widget, lives until the test ends, so the test may still look at it.
    Shot shoot(QWidget* widget, const QSize& size, const QString& name, bool onWhite = false)
    {
        // The reference points into the vector and holds only until the next emplace_back, so it
        // must not be kept past this call.
        auto& stage = _stages.emplace_back(std::make_unique<KTGradientView>());
        // Equal colours at both ends make the gradient a flat white.
        if (onWhite) {
            stage->setTopGradientColor(QColor(Qt::white));
            stage->setBottomGradientColor(QColor(Qt::white));
        }
        View& root = *stage;
        // A widget of 120 by 32 gets a stage of 160 by 100: 120 + 40 across, and 60 + 40 down
        // because 32 is below the free height.
        root.setFrame(QRectF(0, 0, size.width() + 2 * kMargin, std::max(size.height(), kFreeHeight) + 2 * kMargin));
        stage->show();
        // Has to come before addSubview, or the widget would be in both pictures and drawn() would
        // count nothing.
        const QImage empty = grab(*stage);
        View& view = View::of(*widget);
        root.addSubview(view);
        view.pin(Attribute::Left, root, kMargin);
        view.pin(Attribute::Top, root, kMargin);
        view.pinWidth(size.width());
        // Without a pinned height the view's own height decides; the width is fixed in both cases.
        if (size.height() > 0) {
            view.pinHeight(size.height());
        }
        // Queued work runs first, so that the layout pass and the grab see its results.
        tests::drainMainQueue();
        root.layoutSubtreeIfNeeded();
        const QImage image = grab(*stage);
        // A stage that changed size would break the pixel-by-pixel comparison.
        EXPECT_EQ(image.size(), empty.size()) << name.toStdString();
        const QDir folder(QCoreApplication::applicationDirPath());
        // mkpath also succeeds when the folder is already there, so each test can run alone or
        // after others.
        folder.mkpath(QStringLiteral("gallery"));
        EXPECT_TRUE(image.save(folder.filePath(QStringLiteral("gallery/%1.png").arg(name)))) << name.toStdString();
        return {image, empty};
    }

    // One fixed pixel format lets pictures be compared with each other as well as pixel by pixel.
    static QImage grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // Holding pointers keeps each stage at its address while the vector grows, so references to
    // earlier widgets stay good.
    std::vector<std::unique_ptr<KTGradientView>> _stages;

    // Present before any test body runs, for the tests that load pictures by name.
    tests::ApplicationBundleScope bundle;
    tests::ManualAnimationScope animation;
};

TEST_F(KTGalleryTest, Buttons)
{
    auto* plain = new KTButton;
    plain->setText(QStringLiteral("Button"));
    EXPECT_GT(shoot(plain, QSize(120, 32), QStringLiteral("KTButton")).drawn(), 0);

    // Indexed by the button type, so the order must follow the type values.
    const char* const largeNames[] = {"KTLargeButton-type0", "KTLargeButton-type1", "KTLargeButton-type2"};
    // The type is used as a plain number here; a further type needs both a new name above and a
    // higher bound.
    for (KTLargeButtonType type = 0; type < 3; ++type) {
        auto* large = new KTLargeButton;
        large->onSetButtonType(type);
        large->onSetButtonLabel(QStringLiteral("Get Started"));
        EXPECT_GT(shoot(large, QSize(240, 44), QString::fromLatin1(largeNames[type])).drawn(), 0) << type;
    }

    auto* off = new KTCheckButton;
    const Shot offShot = shoot(off, off->sizeHint(), QStringLiteral("KTCheckButton-off"));
    // A second button is needed because the first now belongs to its own stage.
    auto* on = new KTCheckButton;
    on->setChecked(true);
    const Shot onShot = shoot(on, on->sizeHint(), QStringLiteral("KTCheckButton-on"));
    EXPECT_GT(offShot.drawn(), 0);
    // Pictures of different sizes are unequal too, so this tells the states apart only as long as
    // both size hints agree.
    EXPECT_NE(offShot.image, onShot.image);
}

// Text, font and alignment are set before the shot, and a single changed pixel is enough to pass;
// whether the text looks right is left to the saved pictures.
TEST_F(KTGalleryTest, Labels)
{
    auto* field = new KTTextField;
    field->setText(QStringLiteral("Buy milk"));
    field->setFont(KTFont::appFontOfSize(16));
    EXPECT_GT(shoot(field, QSize(200, 24), QStringLiteral("KTTextField")).drawn(), 0);

    auto* count = new KTItemCountTextField;
    count->setText(QStringLiteral("12"));
    count->setAlignment(Qt::AlignCenter);
    EXPECT_GT(shoot(count, QSize(40, 24), QStringLiteral("KTItemCountTextField")).drawn(), 0);
}

TEST_F(KTGalleryTest, TextViewWithTextAndWithItsPlaceholder)
{
    // Builds a new view per call, since shoot() takes the one it is given. Placeholder, colour and
    // font are the same in both, so only the text can make the pictures differ.
    const auto textView = [](const QString& text) {
        auto* view = new KTTextView;
        view->setFont(KTFont::appFontOfSize(16));
        view->onSetPlacehoder(QStringLiteral("Notes"));
        view->onSetPlaceholderColor(hex("#919191"));
        view->setString(text);
        return view;
    };
    // Height 0 lets the text view choose its own height on a stage of 280 by 100.
    const Shot withText = shoot(textView(QStringLiteral("Call the plumber about the kitchen tap")), QSize(240, 0),
                                QStringLiteral("KTTextView-text"), true);
    const Shot placeholder = shoot(textView({}), QSize(240, 0), QStringLiteral("KTTextView-placeholder"), true);
    EXPECT_GT(withText.drawn(), 0);
    EXPECT_GT(placeholder.drawn(), 0);
    EXPECT_NE(withText.image, placeholder.image);
}

TEST_F(KTGalleryTest, PlainViews)
{
    auto* segments = new KTSegmentControl;
    segments->onSetSelectedSegment(1);
    EXPECT_GT(shoot(segments, QSize(300, 40), QStringLiteral("KTSegmentControl")).drawn(), 0);

    auto* gradient = new KTGradientView;
    gradient->setTopGradientColor(hex("#8269A8"));
    gradient->setBottomGradientColor(hex("#333333"));
    EXPECT_GT(shoot(gradient, QSize(120, 160), QStringLiteral("KTGradientView")).drawn(), 0);

    auto* rounded = new KTRoundedCornerView;
    const Shot roundedShot = shoot(rounded, QSize(160, 120), QStringLiteral("KTRoundedCornerView"));
    // The centre of the 160 by 120 view, far from the rounded corners; here the colour must match
    // exactly, without the tolerance.
    EXPECT_EQ(roundedShot.image.pixelColor(kMargin + 80, kMargin + 60), QColor(Qt::white));

    auto* image = new KTImageView;
    image->setImage(Image::named(QStringLiteral("tourIconTarn")));
    EXPECT_GT(shoot(image, QSize(80, 80), QStringLiteral("KTImageView")).drawn(), 0);
}

// A card that overrides nothing, given its texts from outside.
class PlainCard : public KTBasePermissionsView {};

TEST_F(KTGalleryTest, PermissionCard)
{
    const QSize cardSize(400, 520);
    std::unique_ptr<PlainCard> plain = KTBasePermissionsView::make<PlainCard>();
    plain->onSetTitleString(QStringLiteral("Allow notifications"));
    plain->onSetSubtitleString(QStringLiteral("So that a reminder can reach you when it is due."));
    plain->onSetEnableButtonTitle(QStringLiteral("Allow"));
    plain->onSetShowDismissButton(true);
    // release() hands the card over to the stage, which keeps it until the test ends.
    EXPECT_GT(shoot(plain.release(), cardSize, QStringLiteral("KTBasePermissionsView-both-buttons")).drawn(), 0);

    // Too short for its icon: the texts and the buttons alone.
    std::unique_ptr<PlainCard> shortCard = KTBasePermissionsView::make<PlainCard>();
    shortCard->onSetTitleString(QStringLiteral("Allow notifications"));
    shortCard->onSetSubtitleString(QStringLiteral("So that a reminder can reach you when it is due."));
    shortCard->onSetEnableButtonTitle(QStringLiteral("Allow"));
    // The raw pointer is needed after the shot, when the unique_ptr is already empty.
    PlainCard* shortView = shortCard.release();
    shoot(shortView, QSize(360, 200), QStringLiteral("KTBasePermissionsView-short"));
    // isHidden() tells whether the icon itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(shortView->icon()->isHidden());
}

TEST_F(KTGalleryTest, ParticipantRowPlainAndHovered)
{
    // Sets the hover state through the setter, so no mouse event is involved and the two rows
    // differ in nothing else.
    const auto row = [](bool hovered) {
        KTParticipantTableViewCell* cell = KTBaseThumbnailTableViewCell::make<KTParticipantTableViewCell>().release();
        cell->cellTitle()->setText(QStringLiteral("Robin Vale"));
        cell->cellSubtitle()->setText(QStringLiteral("robin@example.org"));
        cell->thumbnailView()->setImage(Image::named(QStringLiteral("tourIconTarn")));
        cell->onSetShowSubtitle(true);
        cell->onSetMouseEntered(hovered);
        return cell;
    };
    const QSize rowSize(320, 60);
    const Shot plain = shoot(row(false), rowSize, QStringLiteral("KTParticipantTableViewCell"), true);
    const Shot hovered = shoot(row(true), rowSize, QStringLiteral("KTParticipantTableViewCell-hovered"), true);
    EXPECT_GT(plain.drawn(), 0);
    // Ten pixels in from the row's right and top edges, clear of the picture and the short texts,
    // so the colour read is the row's background.
    EXPECT_TRUE(near(hovered.image.pixelColor(kMargin + rowSize.width() - 10, kMargin + 10), hex("#8269A8")));
}

// A screen with a card, dressed as the editor dresses its toolbar.
class GalleryScreen : public KTBaseViewController {
public:
    // The base step runs first because the container, the title and the buttons are used right
    // after it.
    void prepareViews() override
    {
        KTBaseViewController::prepareViews();
        _card = new KTRoundedCornerView;
        container()->addSubview(*_card);
        controllerTitle()->setText(QStringLiteral("Edit Reminder"));
        // The base leaves the buttons bare; the screens give them white titles in the 15-point font.
        for (KTButton* button : {leftButton(), rightButton()}) {
            // Changes one role in a copy of the button's palette, so its other colours stay.
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, Qt::white);
            button->setPalette(palette);
            button->setFont(KTFont::appFontOfSize(15));
        }
        leftButton()->setText(QStringLiteral("Close"));
        rightButton()->setText(QStringLiteral("Save"));
    }
    // Needs prepareViews to have run, since card() is null before that.
    void setConstraints() override
    {
        KTBaseViewController::setConstraints();
        setStartingConstraintsForCard();
    }
    // Gives the base class access to the card it has to place.
    View* card() override { return _card; }

private:
    // Null until prepareViews creates the view and adds it to the container.
    KTRoundedCornerView* _card = nullptr;
};

TEST_F(KTGalleryTest, BaseViewControllerChrome)
{
    // Set before the window and the screen are created; the fixture's destructor puts the small
    // mode back.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeMedium);
    KTWindow window;
    const QSize size(440, 650);
    window.resize(size);
    // Declared after the window, so the screen is destroyed first.
    GalleryScreen screen;
    View& root = View::of(window);
    root.addSubview(*screen.view());
    screen.view()->pinEdges(root);
    window.show();
    tests::drainMainQueue();
    root.layoutSubtreeIfNeeded();
    // Runs after a first layout pass, when the view already has the window's size. The content is
    // then brought in without animation, and a second drain and layout pass bring the frames to
    // their final place before anything is read.
    screen.updateViewsForWindowResize();
    screen.animateContentInWithAnimation(false);
    tests::drainMainQueue();
    root.layoutSubtreeIfNeeded();

    const QDir folder(QCoreApplication::applicationDirPath());
    folder.mkpath(QStringLiteral("gallery"));
    EXPECT_TRUE(window.grab().save(folder.filePath(QStringLiteral("gallery/KTBaseViewController.png"))));
    // In a window of 440 by 650 the card is 40 narrower and 130 lower than the window.
    EXPECT_EQ(screen.card()->frame().size(), QSizeF(400, 520));
    EXPECT_FALSE(screen.leftButton()->frame().isEmpty());
    EXPECT_FALSE(screen.rightButton()->frame().isEmpty());
}

} // namespace
