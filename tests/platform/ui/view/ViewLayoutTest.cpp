/*
 * Builds small view trees, ties them together with constraints and compares the solved frames with
 * numbers worked out by hand. A test adds views to the fixture's window, pins or activates
 * constraints, then either calls layoutSubtreeIfNeeded() for an immediate pass or drains the main
 * queue for the pass a change has scheduled. Frames are relative to the superview. The tests also
 * cover what happens around the solver: conflicts that are logged and broken, views that are moved
 * or deleted while constraints refer to them, and layout hooks that change constraints themselves.
 */
#include "platform/ui/view/View.h"

#include "platform/core/Log.h"
#include "platform/ui/layout/Strength.h"
#include "tests/platform/ui/view/TestView.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>
#include <ostream>

// Stands outside the anonymous namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, and QRectF belongs to the global namespace. Moved inside, it would no longer be picked
// up for failure messages.
inline void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}

namespace {

using platform::Log;
using platform::ui::Attribute;
using platform::ui::ConstraintPtr;
using platform::ui::LayoutConstraint;
using platform::ui::View;
using tests::TestView;
namespace Strength = platform::layout::Strength;

// Only the start of the message is matched, so the text after it is free to vary.
constexpr const char* kBrokenConstraintPrefix = "Unable to simultaneously satisfy constraints.";

// Looks through everything the capture holds, so a test that expects a second conflict needs a new
// capture: the first one would still answer true.
bool loggedBrokenConstraint(const Log::Capture& capture)
{
    for (const QString& message : capture.messages()) {
        if (message.startsWith(QString::fromLatin1(kBrokenConstraintPrefix))) {
            return true;
        }
    }
    return false;
}

class ViewLayoutTest : public ::testing::Test {
protected:
    // The window is placed by its frame and so gives the constraints a fixed 400 x 300 to work
    // against.
    ViewLayoutTest() { window.setFrame(QRectF(0, 0, 400, 300)); }

    // A new view added to the parent; the parent owns it.
    TestView& add(View& parent)
    {
        auto* view = new TestView;
        parent.addSubview(*view);
        return *view;
    }

    TestView window;
};

TEST_F(ViewLayoutTest, PinCentreAndFractionalSizesGiveTheExpectedFrames)
{
    TestView& panel = add(window);
    // Margins run left, top, right, bottom: 400 - 10 - 10 = 380 wide and 300 - 20 - 20 = 260 high.
    panel.pinEdges(window, QMarginsF(10, 20, 10, 20));
    TestView& card = add(panel);
    card.center(panel);
    // The card becomes 0.9 * 380 = 342 by 0.5 * 260 = 130, and centring puts it at (380 - 342) / 2
    // = 19 and (260 - 130) / 2 = 65.
    LayoutConstraint::activate(
        {card.widthAnchor() == 0.9 * panel.widthAnchor(), card.heightAnchor() == 0.5 * panel.heightAnchor()});
    TestView& badge = add(card);
    badge.pinSize(QSizeF(40, 20));
    badge.pin(Attribute::Top, card, 8);
    // Trailing offsets are added like any other, so an inset from the right is negative: the badge
    // ends at 342 - 8 = 334 and starts at 294.
    badge.pin(Attribute::Trailing, card, -8);

    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(panel.frame(), QRectF(10, 20, 380, 260));
    EXPECT_EQ(card.frame(), QRectF(19, 65, 342, 130));
    EXPECT_EQ(badge.frame(), QRectF(294, 8, 40, 20));
    EXPECT_EQ(card.geometry(), QRect(19, 65, 342, 130));
    EXPECT_EQ(badge.geometry(), QRect(294, 8, 40, 20));

    // Resizing the window lays the tree out without a further call. The badge now starts at 432 -
    // 8 - 40 = 384.
    window.setFrame(QRectF(0, 0, 500, 400));
    EXPECT_EQ(panel.frame(), QRectF(10, 20, 480, 360));
    EXPECT_EQ(card.frame(), QRectF(24, 90, 432, 180));
    EXPECT_EQ(badge.frame(), QRectF(384, 8, 40, 20));
}

TEST_F(ViewLayoutTest, ChangingAStoredConstantReLaysOutOnTheNextTurnOrAtOnce)
{
    TestView& card = add(window);
    card.pinSize(QSizeF(100, 50));
    const auto centre = card.center(window);
    card.setCenterYConstraint(centre.centerY);
    window.layoutSubtreeIfNeeded();
    ASSERT_EQ(card.frame(), QRectF(150, 125, 100, 50));

    // A new constant alone does not move the card: it stays at 125 until the queued pass runs,
    // then stands at 125 + 40 = 165.
    card.centerYConstraint()->setConstant(40);
    EXPECT_EQ(card.frame().y(), 125);
    tests::drainMainQueue();
    EXPECT_EQ(card.frame().y(), 165);
    EXPECT_EQ(card.geometry().y(), 165);

    card.centerYConstraint()->setConstant(-10);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(card.frame().y(), 115);
    // The constant is changed in place, so the slot still holds the very constraint that center()
    // returned, and it stays active.
    EXPECT_EQ(card.centerYConstraint(), centre.centerY);
    EXPECT_TRUE(centre.centerY->isActive());
}

TEST_F(ViewLayoutTest, ContentSizeHugsAndResistsAtItsPriorities)
{
    struct Case {
        const char* name;
        double hugging;
        double compressionResistance;
        double wantedWidth;
        double wantedPriority;
        double expectedWidth;
    };
    // The wanted width pulls at priority 500 against a content width of 120. Wanting 200 tests
    // hugging: 250 gives way and 750 holds. Wanting 60 tests compression resistance in the same
    // way, and a required width beats even 750. A wanted width of 0 stands for no such constraint.
    const Case cases[] = {
        {"content size alone", 250, 750, 0, 0, 120},
        {"stretched over weak hugging", 250, 750, 200, 500, 200},
        {"strong hugging holds", 750, 750, 200, 500, 120},
        {"strong resistance holds", 250, 750, 60, 500, 120},
        {"squeezed over weak resistance", 250, 250, 60, 500, 60},
        {"a required width wins", 250, 750, 60, Strength::required, 60},
    };
    for (const Case& c : cases) {
        TestView& label = add(window);
        label.setContentSize(QSizeF(120, 30));
        label.setContentHuggingPriority(c.hugging, Qt::Horizontal);
        label.setContentCompressionResistancePriority(c.compressionResistance, Qt::Horizontal);
        label.pin(Attribute::Leading, window, 10);
        label.pin(Attribute::Top, window, 10);
        if (c.wantedWidth > 0) {
            const ConstraintPtr wanted = label.widthAnchor() == c.wantedWidth;
            wanted->setPriority(c.wantedPriority);
            wanted->setActive(true);
        }
        window.layoutSubtreeIfNeeded();
        EXPECT_EQ(label.frame(), QRectF(10, 10, c.expectedWidth, 30)) << c.name;
        // Deleting the label takes its constraints out of the window, so the next case starts
        // afresh.
        delete &label;
    }

    TestView& label = add(window);
    label.setContentSize(QSizeF(120, 30));
    label.pin(Attribute::Leading, window, 10);
    label.pin(Attribute::Top, window, 10);
    window.layoutSubtreeIfNeeded();
    // A changed content size has to reach the solver by itself; no constraint is touched here.
    label.setContentSize(QSizeF(150, 40));
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(label.frame(), QRectF(10, 10, 150, 40));
}

TEST_F(ViewLayoutTest, AToolkitWidgetSizesItselfByItsSizeHint)
{
    auto* label = new QLabel(QStringLiteral("Short"));
    View& node = View::of(*label);
    window.addSubview(node);
    node.pin(Attribute::Leading, window, 10);
    node.pin(Attribute::Top, window, 10);
    window.show();
    window.layoutSubtreeIfNeeded();
    // Compared with the hint rather than fixed numbers, since a label's size depends on the font
    // and style in use.
    EXPECT_EQ(node.frame().size(), QSizeF(label->sizeHint()));

    // A new text posts a layout request to the parent, which reads the hint again.
    label->setText(QStringLiteral("A much longer text than before"));
    tests::drainMainQueue();
    EXPECT_EQ(node.frame().size(), QSizeF(label->sizeHint()));
    EXPECT_EQ(label->size(), label->sizeHint());
}

TEST_F(ViewLayoutTest, ConflictingRequiredConstraintsAreLoggedAndBroken)
{
    Log::Capture capture;
    TestView& view = add(window);
    view.pin(Attribute::Leading, window);
    view.pin(Attribute::Top, window);
    view.pinHeight(20);
    view.pinWidth(100);
    // Two required widths cannot both hold. The later one, 200, is given up and the earlier 100
    // stays.
    const ConstraintPtr conflicting = view.pinWidth(200);
    window.layoutSubtreeIfNeeded();
    EXPECT_TRUE(loggedBrokenConstraint(capture));
    EXPECT_EQ(view.frame().width(), 100);

    // A constant that no longer conflicts brings the constraint back.
    conflicting->setConstant(100);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(view.frame().width(), 100);

    TestView& other = add(window);
    other.pin(Attribute::Leading, window);
    other.pin(Attribute::Top, window);
    other.pinHeight(20);
    const ConstraintPtr width = other.pinWidth(150);
    LayoutConstraint::activate({other.widthAnchor() <= window.widthAnchor()});
    window.layoutSubtreeIfNeeded();
    ASSERT_EQ(other.frame().width(), 150);

    // A fresh capture, because the first one already holds a conflict message and would satisfy
    // the check whatever happens next.
    Log::Capture later;
    // 500 clashes with the required limit of the window's 400, and the limit is what must survive.
    // At 180 the two agree again, and the width applies without being activated anew.
    width->setConstant(500);
    window.layoutSubtreeIfNeeded();
    EXPECT_TRUE(loggedBrokenConstraint(later));
    EXPECT_LE(other.frame().width(), 400);
    width->setConstant(180);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(other.frame().width(), 180);

    // Made weaker, it gives way.
    width->setPriority(Strength::defaultLow);
    // The old width of 180 is now only a low-priority wish, so the required 120 decides, and
    // changing the wish to 130 makes no difference.
    other.pinWidth(120);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(other.frame().width(), 120);
    width->setConstant(130);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(other.frame().width(), 120);
}

TEST_F(ViewLayoutTest, FittingSizeIsTheSmallestTheSubtreeAllowsAndLeavesTheWindowAlone)
{
    TestView& container = add(window);
    container.pinEdges(window, QMarginsF(20, 20, 20, 20));
    TestView& title = add(container);
    title.setContentSize(QSizeF(120, 30));
    TestView& subtitle = add(container);
    subtitle.setContentSize(QSizeF(80, 20));
    // The vertical chain is made of equalities from top to bottom, so in a container 260 high the
    // title or the subtitle has to stretch beyond its content. The trailing edges are only limits,
    // which leaves the widths to the content.
    LayoutConstraint::activate({
        title.topAnchor() == container.topAnchor() + 10,
        title.leadingAnchor() == container.leadingAnchor() + 10,
        title.trailingAnchor() <= container.trailingAnchor() - 10,
        subtitle.topAnchor() == title.bottomAnchor() + 8,
        subtitle.leadingAnchor() == title.leadingAnchor(),
        subtitle.trailingAnchor() <= container.trailingAnchor() - 10,
        subtitle.bottomAnchor() == container.bottomAnchor() - 10,
    });
    window.layoutSubtreeIfNeeded();
    const QRectF containerFrame = container.frame();
    const QRectF titleFrame = title.frame();

    // The wider title decides the width, 10 + 120 + 10 = 140, and the chain gives 10 + 30 + 8 + 20
    // + 10 = 78 for the height. The window adds its margins of 20 on each side, hence 180.
    EXPECT_EQ(container.fittingSize(), QSizeF(140, 78));
    EXPECT_EQ(subtitle.fittingSize(), QSizeF(80, 20));
    EXPECT_EQ(window.fittingSize().width(), 180);

    // Measuring must leave nothing behind: a further pass has to reproduce the frames recorded
    // before it.
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(container.frame(), containerFrame);
    EXPECT_EQ(title.frame(), titleFrame);
    EXPECT_EQ(containerFrame, QRectF(20, 20, 360, 260));
}

TEST_F(ViewLayoutTest, ViewsPlacedByFrameKeepItAndOthersFollowThem)
{
    TestView& placed = add(window);
    placed.setFrame(QRectF(50, 60, 100, 40));
    TestView& follower = add(window);
    LayoutConstraint::activate({follower.topAnchor() == placed.bottomAnchor() + 5,
                                follower.leadingAnchor() == placed.leadingAnchor(),
                                follower.widthAnchor() == placed.widthAnchor(), follower.heightAnchor() == 10});
    window.layoutSubtreeIfNeeded();
    // Being referred to by another view's constraints does not make a view laid out by them: the
    // placed view keeps its frame and the follower starts at 60 + 40 + 5 = 105.
    EXPECT_TRUE(placed.isPlacedByFrame());
    EXPECT_FALSE(follower.isPlacedByFrame());
    EXPECT_EQ(placed.frame(), QRectF(50, 60, 100, 40));
    EXPECT_EQ(follower.frame(), QRectF(50, 105, 100, 10));

    placed.setFrame(QRectF(20, 30, 60, 40));
    tests::drainMainQueue();
    EXPECT_EQ(follower.frame(), QRectF(20, 75, 60, 10));

    // A widget the toolkit places, followed as it moves.
    window.show();
    auto* plain = new QWidget(&window);
    plain->setGeometry(200, 10, 50, 50);
    plain->show();
    TestView& below = add(window);
    LayoutConstraint::activate({below.topAnchor() == View::of(*plain).bottomAnchor(),
                                below.leftAnchor() == View::of(*plain).leftAnchor(), below.widthAnchor() == 10,
                                below.heightAnchor() == 10});
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(below.frame(), QRectF(200, 60, 10, 10));
    // Nothing tells the layout about this move but the widget itself. The new bottom edge is 20 +
    // 30 = 50, and the view below has to follow it.
    plain->setGeometry(250, 20, 50, 30);
    tests::drainMainQueue();
    EXPECT_EQ(below.frame(), QRectF(250, 50, 10, 10));
}

TEST_F(ViewLayoutTest, ASubtreeTakesItsConstraintsFromWindowToWindow)
{
    // Built apart, as a card builds its content before anyone adds it.
    auto card = std::make_unique<TestView>();
    TestView& label = add(*card);
    label.pinEdges(*card, QMarginsF(5, 5, 5, 5));
    // Kept so that the size can be released at the end of the test.
    const auto size = card->pinSize(QSizeF(100, 50));

    window.addSubview(*card);
    const auto centre = card->center(window);
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(card->frame(), QRectF(150, 125, 100, 50));
    EXPECT_EQ(label.frame(), QRectF(5, 5, 90, 40));

    // Declared after the card and so destroyed before it. A QWidget deletes its children, so the
    // card has to leave this window before the test ends, or the unique_ptr would delete it a
    // second time.
    TestView other;
    other.setFrame(QRectF(0, 0, 600, 100));
    other.addSubview(*card);
    card->center(other);
    other.layoutSubtreeIfNeeded();
    // Centred in 600 x 100, the card stands at (600 - 100) / 2 = 250 and (100 - 50) / 2 = 25. Its
    // own size and the label's insets came along with it.
    EXPECT_EQ(card->frame(), QRectF(250, 25, 100, 50));
    EXPECT_EQ(label.frame(), QRectF(5, 5, 90, 40));
    // Still active, waiting for the views to share a window again.
    EXPECT_TRUE(centre.centerX->isActive());

    // Out of any window, the card is a window of its own and lays itself out.
    card->removeFromSuperview();
    EXPECT_FALSE(card->hostWidget()->parentWidget());
    // The pinned 100 x 50 would contradict the frame set next, so it is released first. The label
    // then gets 200 - 10 by 80 - 10.
    LayoutConstraint::deactivate({size.width, size.height});
    card->setFrame(QRectF(0, 0, 200, 80));
    EXPECT_EQ(label.frame(), QRectF(5, 5, 190, 70));
}

TEST_F(ViewLayoutTest, AViewThatGoesTakesItsConstraintsWithIt)
{
    TestView& anchor = add(window);
    anchor.setFrame(QRectF(10, 10, 50, 50));
    TestView& follower = add(window);
    // The test's own pointer keeps the constraint alive, so it can still be examined once the
    // anchor is gone.
    const ConstraintPtr top = follower.topAnchor() == anchor.bottomAnchor();
    LayoutConstraint::activate({top, follower.leftAnchor() == window.leftAnchor() + 70,
                                follower.topAnchor() >= window.topAnchor() + 5, follower.heightAnchor() == 10,
                                follower.widthAnchor() == 10});
    window.layoutSubtreeIfNeeded();
    ASSERT_EQ(follower.frame(), QRectF(70, 60, 10, 10));

    delete &anchor;
    EXPECT_FALSE(top->isActive());
    EXPECT_EQ(top->firstItem(), &follower);
    EXPECT_EQ(top->secondItem(), nullptr);
    // With one of its views gone the constraint cannot be activated again; the request is ignored
    // rather than failing.
    top->setActive(true);
    EXPECT_FALSE(top->isActive());
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(follower.frame().x(), 70);
    // With the equality gone only the lower limit of 5 governs the top, so no exact position is
    // expected.
    EXPECT_GE(follower.frame().y(), 5);

    // A constraint made but never activated forgets its view all the same.
    const ConstraintPtr unused = follower.widthAnchor() == 20;
    delete &follower;
    EXPECT_EQ(unused->firstItem(), nullptr);
    unused->setActive(true);
    EXPECT_FALSE(unused->isActive());
}

TEST_F(ViewLayoutTest, SlotsHoldConstraintsWithoutChangingTheLayout)
{
    TestView& view = add(window);
    for (const ConstraintPtr& slot :
         {view.widthConstraint(), view.heightConstraint(), view.topConstraint(), view.bottomConstraint(),
          view.leadingConstraint(), view.trailingConstraint(), view.centerXConstraint(), view.centerYConstraint()}) {
        EXPECT_EQ(slot, nullptr);
    }
    view.pin(Attribute::Leading, window);
    view.pin(Attribute::Top, window);
    view.pinHeight(10);
    // If storing a constraint activated it, this one would ask for a width of 400 against the 100
    // pinned below.
    view.setTrailingConstraint(view.trailingAnchor() == window.trailingAnchor());
    EXPECT_FALSE(view.trailingConstraint()->isActive());

    const ConstraintPtr width = view.pinWidth(100);
    view.setWidthConstraint(width);
    // Replacing the slot's content neither deactivates the old constraint nor activates the new
    // one, so the width stays 100 and not 50.
    view.setWidthConstraint(view.widthAnchor() == 50);
    EXPECT_TRUE(width->isActive());
    EXPECT_FALSE(view.widthConstraint()->isActive());
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(view.frame(), QRectF(0, 0, 100, 10));

    // The slot holds the only strong reference, so clearing it has to destroy the constraint.
    std::weak_ptr<LayoutConstraint> released = view.widthConstraint();
    view.setWidthConstraint(nullptr);
    EXPECT_TRUE(released.expired());
}

TEST_F(ViewLayoutTest, LayoutHooksRunWhenTheSizeChangesAndMayChangeConstraints)
{
    TestView& box = add(window);
    box.pinEdges(window, QMarginsF(0, 0, 100, 0));
    TestView& half = add(box);
    half.pin(Attribute::Leading, box);
    half.pin(Attribute::Top, box);
    half.pinHeight(10);
    half.setWidthConstraint(half.pinWidth(0));
    // The hook changes a constraint while layout is under way, so the same call has to go round
    // again until the frames settle: the box is 400 - 100 = 300 wide and its half 150.
    box.onLayout = [&](TestView& self) { half.widthConstraint()->setConstant(self.frame().width() / 2); };

    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(half.frame().width(), 150);
    const int runs = box.layoutCount;
    window.layoutSubtreeIfNeeded();
    // With nothing changed, a further call must not run the hook again.
    EXPECT_EQ(box.layoutCount, runs);

    window.setFrame(QRectF(0, 0, 500, 300));
    EXPECT_EQ(half.frame().width(), 200);

    // A hook that never settles is stopped and logged.
    Log::Capture capture;
    // Each run changes a constant and asks for another layout, so the passes would never end by
    // themselves. The limit of 16 has to stop them and let the call return.
    box.onLayout = [&](TestView& self) {
        half.widthConstraint()->setConstant(half.widthConstraint()->constant() + 1);
        self.setNeedsLayout();
    };
    box.setNeedsLayout();
    window.layoutSubtreeIfNeeded();
    EXPECT_TRUE(capture.contains(QStringLiteral("Layout of a window did not settle after 16 passes")));
}

} // namespace
