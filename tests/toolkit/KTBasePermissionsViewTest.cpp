/*
 * Checks the texts, fonts, button layout and icon position of a permissions card, and its calls to
 * a delegate. Each test gets a card from place, which puts it in the fixture's host widget, then
 * changes it through its setters and calls layOut before reading frames or constraints. The
 * expected icon position comes from halfBlock, which repeats the card's own measuring, so the
 * tests don't depend on the exact height of a font.
 */
#include "toolkit/KTBasePermissionsView.h"

#include "platform/strings/Localized.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBasePermissionsViewDelegate.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::ui::View;

// Overrides nothing, so it shows what the base class supplies by itself.
class PlainCard : public KTBasePermissionsView {};

class WelcomeCard : public KTBasePermissionsView {
protected:
    platform::ui::Image accessIcon() const override
    {
        QImage icon(80, 80, QImage::Format_ARGB32);
        icon.fill(QColor(0x82, 0x69, 0xa8));
        return platform::ui::Image(icon);
    }
    QString accessTitle() const override { return QStringLiteral("Meet Tarn"); }
    QString accessLabel() const override { return QStringLiteral("Welcome"); }
    QString accessSubtitle() const override
    {
        return QStringLiteral("Your reminders come up as a stack of cards. Deal with the top one, and the next is "
                              "ready.");
    }
    QString accessButtonTitle() const override { return QStringLiteral("Get Started"); }
    QString accessDismissButtonTitle() const override { return QStringLiteral("Not Now"); }
};

// Keeps the two kinds of call in separate lists, so a button wired to the wrong method shows up in
// the wrong one. The pointers are only compared.
class RecordingDelegate : public QObject, public KTBasePermissionsViewDelegate {
public:
    void requestAccessWithView(KTBasePermissionsView& view) override { actions.push_back(&view); }
    void requestAccessDismissedWithView(KTBasePermissionsView& view) override { dismissals.push_back(&view); }

    std::vector<KTBasePermissionsView*> actions;
    std::vector<KTBasePermissionsView*> dismissals;
};

// A card of the size in a window, laid out.
class KTBasePermissionsViewTest : public ::testing::Test {
protected:
    ~KTBasePermissionsViewTest() override
    {
        // The settings object is shared by the whole process, so a layout mode set in one test
        // would reach the next. The drain lets work posted by the change run while the host still
        // exists.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        tests::drainMainQueue();
    }

    // Leaves a margin of 20 points around the card: a 400 by 500 card gets a root of 440 by 540.
    // The caller owns the card and the root only refers to it, so it must be released before the
    // host, as a local of the test body is.
    template <typename T> std::unique_ptr<T> place(const QSizeF& size)
    {
        // Made through the factory because virtual calls in a base class constructor would not
        // reach the overrides of T.
        std::unique_ptr<T> card = KTBasePermissionsView::make<T>();
        View& root = View::of(host);
        root.setFrame(QRectF(0, 0, size.width() + 40, size.height() + 40));
        root.addSubview(*card);
        card->setFrame(QRectF(QPointF(20, 20), size));
        host.show();
        layOut();
        return card;
    }

    void layOut()
    {
        // Posted changes are let in first, so that the layout pass already sees them.
        tests::drainMainQueue();
        View::of(host).layoutSubtreeIfNeeded();
    }

    // Half the text block, as the card measures it (title, label, subtitle, two rule spacings).
    static double halfBlock(KTBasePermissionsView& card)
    {
        // A card 400 wide measures its text at 328. The label's height is read from its frame, so
        // the card must have been laid out before. Heights adding up to 120.4 round up to 121, and
        // half of 121 + 60 is 90.5, which rounds up to 91. Both roundings matter, as the tests
        // compare the constants exactly.
        const double width = card.bounds().width() - 72;
        const double text = std::ceil(static_cast<float>(card.titleLabel()->sizeOfTextWithBounds(width).height() +
                                                         card.viewLabel()->frame().height() +
                                                         card.subtitleLabel()->sizeOfTextWithBounds(width).height()));
        return std::ceil(static_cast<float>(0.5 * (text + 60)));
    }

    QWidget host;
};

TEST_F(KTBasePermissionsViewTest, ACardThatOverridesNothingShowsEmptyTextsAndTheCancelTitle)
{
    auto card = place<PlainCard>(QSizeF(400, 500));

    EXPECT_TRUE(card->viewLabel()->text().isEmpty());
    EXPECT_TRUE(card->titleLabel()->string().isEmpty());
    EXPECT_TRUE(card->subtitleLabel()->string().isEmpty());
    EXPECT_TRUE(card->enableButton()->buttonLabel().isEmpty());
    EXPECT_TRUE(card->icon()->image().isNull());
    EXPECT_EQ(card->dismissButton()->buttonLabel(), platform::Localized(QStringLiteral("Cancel_Action")));
    // With no setter called, the action button is shown and the dismiss button is not.
    EXPECT_TRUE(card->dismissButton()->isHidden());
    EXPECT_FALSE(card->enableButton()->isHidden());
}

TEST_F(KTBasePermissionsViewTest, TheSubclassSuppliesItsTextsAndIconWhileTheCardIsBuilt)
{
    auto card = place<WelcomeCard>(QSizeF(400, 500));

    // The override gives "Welcome"; the card puts it in capitals.
    EXPECT_EQ(card->viewLabel()->text(), QStringLiteral("WELCOME"));
    EXPECT_EQ(card->titleLabel()->string(), QStringLiteral("Meet Tarn"));
    EXPECT_TRUE(card->subtitleLabel()->string().startsWith(QStringLiteral("Your reminders")));
    EXPECT_EQ(card->enableButton()->buttonLabel(), QStringLiteral("Get Started"));
    EXPECT_EQ(card->dismissButton()->buttonLabel(), QStringLiteral("Not Now"));
    EXPECT_FALSE(card->icon()->image().isNull());
    EXPECT_EQ(card->enableButton()->largeButtonType(), 0u);
    EXPECT_EQ(card->dismissButton()->largeButtonType(), 1u);

    // The dismiss button starts hidden, so it is turned on to have both buttons in the picture.
    // The image is written beside the test program for a person to look at; only the saving is
    // checked, not the pixels.
    card->onSetShowDismissButton(true);
    layOut();
    const QImage shot = host.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("KTBasePermissionsView.png")));
}

TEST_F(KTBasePermissionsViewTest, ButtonWidthsFollowWhichButtonsAreShown)
{
    struct Case {
        const char* name;
        bool dismiss;
        bool action;
        double actionWidth;
        double dismissWidth;
    };
    // In a card 400 wide, margins of 20 leave 360 for one button. Two share it with a gap of 12:
    // (360 - 12) / 2 = 174. With only the dismiss button shown, both keep their half. The cases
    // run on one card in this order, so each also tests the change from the one before.
    const Case cases[] = {
        {"action only", false, true, 360, 0},
        {"both", true, true, 174, 174},
        {"dismiss only", true, false, 174, 174},
    };
    auto card = place<WelcomeCard>(QSizeF(400, 500));
    for (const Case& c : cases) {
        card->onSetShowDismissButton(c.dismiss);
        card->onSetShowActionButton(c.action);
        layOut();
        EXPECT_EQ(card->enableButton()->frame().width(), c.actionWidth) << c.name;
        EXPECT_EQ(card->dismissButton()->frame().width(), c.dismissWidth) << c.name;
        EXPECT_EQ(card->enableButton()->isHidden(), !c.action) << c.name;
        EXPECT_EQ(card->dismissButton()->isHidden(), !c.dismiss) << c.name;
        EXPECT_EQ(card->enableButton()->frame().height(), 44) << c.name;
        // The card is 500 high, which leaves 20 points below the button.
        EXPECT_EQ(card->enableButton()->frame().bottom(), 480) << c.name;
        if (c.dismiss) {
            EXPECT_EQ(card->dismissButton()->frame().left(), 20) << c.name;
            EXPECT_EQ(card->enableButton()->frame().right(), 380) << c.name;
        }
    }
}

TEST_F(KTBasePermissionsViewTest, TheIconGivesWayWhenTheCardIsTooShortForIt)
{
    auto tall = place<WelcomeCard>(QSizeF(400, 500));
    const double half = halfBlock(*tall);
    EXPECT_FALSE(tall->icon()->isHidden());
    EXPECT_EQ(tall->icon()->frame().height(), 80);
    // The constant is an offset from the card's middle, negative being upwards. With a half block
    // of 91 it is -(32 + 91 + 3) = -126, which puts the icon's centre at 250 - 126 = 124.
    EXPECT_EQ(tall->icon()->centerYConstraint()->constant(), -(32 + half + 3));
    EXPECT_DOUBLE_EQ(tall->icon()->frame().center().y(), 250 - (32 + half + 3));

    // The dismiss button is hidden from the start, so this leaves no button and the 32 points kept
    // for them drop out.
    tall->onSetShowActionButton(false);
    layOut();
    EXPECT_EQ(tall->icon()->centerYConstraint()->constant(), -(half + 3)) << "32 points lower without buttons";

    // At a height of 220 the icon is hidden and collapses to nothing, and the 3 points that went
    // with it leave the constant too.
    tall->setFrame(QRectF(20, 20, 400, 220));
    layOut();
    EXPECT_TRUE(tall->icon()->isHidden());
    EXPECT_EQ(tall->icon()->frame().height(), 0);
    EXPECT_EQ(tall->icon()->centerYConstraint()->constant(), -halfBlock(*tall));

    // The button brings its 32 points back, but not the icon's 3: for a half block of 91 the
    // constant is -123, not -126.
    tall->onSetShowActionButton(true);
    layOut();
    EXPECT_EQ(tall->icon()->centerYConstraint()->constant(), -halfBlock(*tall) - 32);
}

TEST_F(KTBasePermissionsViewTest, ANewSubtitleReplacesTheTextAndRecentresTheBlock)
{
    auto card = place<WelcomeCard>(QSizeF(400, 500));
    // Taken with the long subtitle. A shorter text makes a smaller half block and so a constant
    // nearer zero: going from 91 to 82 would move it from -126 to -117.
    const double before = card->icon()->centerYConstraint()->constant();

    card->onSetSubtitleString(QStringLiteral("One line"));
    layOut();

    EXPECT_EQ(card->subtitleLabel()->string(), QStringLiteral("One line"));
    // The getter follows the setter, although the accessSubtitle override still returns the long
    // text.
    EXPECT_EQ(card->subtitleString(), QStringLiteral("One line"));
    EXPECT_GT(card->icon()->centerYConstraint()->constant(), before) << "a shorter block sits lower";
    EXPECT_EQ(card->icon()->centerYConstraint()->constant(), -(32 + halfBlock(*card) + 3));
}

TEST_F(KTBasePermissionsViewTest, ALayoutModeChangeSwitchesTheFontsForTheWindowSize)
{
    // This window is separate from the host that holds the card. It has its size and is shown
    // before the card is built, because the first fonts are chosen by the time place returns.
    KTWindow window;
    window.resize(700, 600);
    window.show();
    tests::drainMainQueue();
    auto card = place<WelcomeCard>(QSizeF(400, 500));
    EXPECT_EQ(card->titleLabel()->font().pixelSize(), 26);
    EXPECT_EQ(card->subtitleLabel()->font().pixelSize(), 13);
    EXPECT_EQ(card->viewLabel()->font().pixelSize(), 11);

    window.resize(430, 540);
    tests::drainMainQueue();
    EXPECT_EQ(card->titleLabel()->font().pixelSize(), 26) << "only a layout mode change re-applies them";
    // The mode change makes the card choose its fonts again, now with the window at 430 by 540.
    // The fixture's destructor sets the mode back to small.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeMedium);
    layOut();

    EXPECT_EQ(card->titleLabel()->font().pixelSize(), 24);
    EXPECT_EQ(card->subtitleLabel()->font().pixelSize(), 12);
    EXPECT_EQ(card->viewLabel()->font().pixelSize(), 10);
    // Smaller fonts make a lower text block, so the icon's offset has to be worked out again along
    // with them.
    EXPECT_EQ(card->icon()->centerYConstraint()->constant(), -(32 + halfBlock(*card) + 3));
}

TEST_F(KTBasePermissionsViewTest, ButtonsReportTheCardToTheDelegate)
{
    auto card = place<WelcomeCard>(QSizeF(400, 500));
    card->onSetShowDismissButton(true);
    layOut();
    RecordingDelegate delegate;
    card->setDelegate(&delegate);

    card->enableButton()->click();
    card->dismissButton()->click();

    // Comparing with a list of one checks three things at once: the right method was called, just
    // once, and with this card.
    EXPECT_EQ(delegate.actions, std::vector<KTBasePermissionsView*>{card.get()});
    EXPECT_EQ(delegate.dismissals, std::vector<KTBasePermissionsView*>{card.get()});
}

} // namespace
