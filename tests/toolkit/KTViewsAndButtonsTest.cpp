/*
 * Draws widgets off screen and compares single pixels with the expected colours, and sends buttons
 * made-up mouse events to see who hears of them. A drawing test sets up a view, often on a
 * coloured backdrop so that unpainted pixels show up, grabs it as an image and probes chosen
 * points. The click tests share one helper that sends a press and then a release, with small
 * delegates and a parent view recording what arrives. The check box test also needs a temporary
 * resource bundle, put in place before the widget is made and withdrawn afterwards.
 */
#include "platform/core/Bundle.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTCheckButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTRoundedCornerView.h"
#include "toolkit/KTView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

// The largest difference allowed in each channel, on a scale of 0 to 255: a red of 0x7f still
// matches 0x83 but not 0x84.
constexpr int kTolerance = 4;

QColor hex(const char* color)
{
    return KTColor::colorFromHexString(QString::fromLatin1(color));
}

// Compares alpha as well as the three colours, so a see-through pixel does not pass for an opaque
// one. The result carries the point and both colours, which EXPECT_TRUE prints when the match
// fails.
testing::AssertionResult hasColour(const QImage& image, QPoint point, const QColor& expected)
{
    const QColor actual = image.pixelColor(point);
    if (std::abs(actual.red() - expected.red()) <= kTolerance &&
        std::abs(actual.green() - expected.green()) <= kTolerance &&
        std::abs(actual.blue() - expected.blue()) <= kTolerance &&
        std::abs(actual.alpha() - expected.alpha()) <= kTolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel (" << point.x() << ", " << point.y() << ") is "
                                       << actual.name(QColor::HexArgb).toStdString() << ", not "
                                       << expected.name(QColor::HexArgb).toStdString();
}

// The widget as the screen shows it, also kept in the build tree for a look.
QImage render(QWidget& widget, const QString& name)
{
    // One fixed format gives pixelColor the same kind of data whatever the grab produced. The name
    // becomes the file name, so a second render under the same name replaces the first picture; no
    // expectation reads the file.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
    return image;
}

TEST(KTViewTest, ShowsItsBackgroundAndNoneWithoutAColour)
{
    KTView view;
    view.resize(40, 30);
    view.setBackgroundColor(hex("#7f73a1"));
    EXPECT_TRUE(hasColour(render(view, QStringLiteral("KTView")), QPoint(20, 15), hex("#7f73a1")));
    view.setBackgroundColor(QColor());
    // Only the absence of the old purple is checked, since what lies behind a view without a
    // colour is not this test's concern.
    EXPECT_FALSE(hasColour(view.grab().toImage(), QPoint(20, 15), hex("#7f73a1")));
}

TEST(KTGradientViewTest, DrawsItsColoursOverItsWholeHeight)
{
    KTGradientView view;
    view.resize(60, 200);
    const QImage defaults = render(view, QStringLiteral("KTGradientView"));
    EXPECT_TRUE(hasColour(defaults, QPoint(30, 0), hex("#7f73a1")));
    // Row 199 is the last of 200, so the two probes sit at the very ends of the gradient.
    EXPECT_TRUE(hasColour(defaults, QPoint(30, 199), hex("#655b7e")));

    view.setTopGradientColor(hex("#ff0000"));
    // Setting one end must leave the other at its default.
    EXPECT_EQ(view.onGetBottomColor(), hex("#655b7e"));
    const QImage topOnly = view.grab().toImage();
    EXPECT_TRUE(hasColour(topOnly, QPoint(30, 0), hex("#ff0000")));
    EXPECT_TRUE(hasColour(topOnly, QPoint(30, 199), hex("#655b7e")));

    // A strip repainted on its own shows the colours of its place in the view.
    const QImage middle = view.grab(QRect(0, 90, 60, 20)).toImage();
    EXPECT_TRUE(hasColour(middle, QPoint(30, 10), view.grab().toImage().pixelColor(30, 100)));
}

TEST(KTRoundedCornerViewTest, FillsItsFlooredBoundsWithRoundedCorners)
{
    KTView backdrop;
    backdrop.resize(120, 60);
    backdrop.setBackgroundColor(QColor(Qt::black));
    auto* panel = new KTRoundedCornerView;
    backdrop.addSubview(*panel);
    panel->setFrame(QRectF(0, 0, 100.7, 50));
    // The widget is made 101 pixels wide while the frame stays fractional. The fill should take
    // the floor of 100.7, which is columns 0 to 99, so column 100 belongs to the widget and yet
    // shows the black backdrop.
    panel->resize(101, 50);
    const QImage image = render(backdrop, QStringLiteral("KTRoundedCornerView"));
    EXPECT_TRUE(hasColour(image, QPoint(50, 25), QColor(Qt::white)));
    EXPECT_TRUE(hasColour(image, QPoint(99, 25), QColor(Qt::white)));
    EXPECT_TRUE(hasColour(image, QPoint(100, 25), QColor(Qt::black)));
    // The corner pixel lies outside the rounded outline, so the backdrop shows there too.
    EXPECT_TRUE(hasColour(image, QPoint(0, 0), QColor(Qt::black)));
}

// Records the order of what the button sends.
class ClickLog : public QObject, public KTButtonDelegate {
public:
    void didMouseClick(KTButton&, QMouseEvent& event) override
    {
        events.push_back("delegate click");
        // Kept because the delegate is told after the release but is expected to be handed the
        // press.
        pressType = event.type();
    }
    std::vector<std::string> events;
    QEvent::Type pressType = QEvent::None;
};

// Adds right clicks to what ClickLog records. ClickLog itself leaves didRightClick alone, which
// gives the tests a delegate of each sort.
class RightClickTaker : public ClickLog {
public:
    void didRightClick(KTButton&, QMouseEvent&) override { events.push_back("delegate right click"); }
};

// The parent of the button, hearing the right clicks that the button passes on.
class Parent : public KTView {
public:
    // Counts releases only, so one right click passed on adds one, not two.
    int rightReleases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            ++rightReleases;
        }
    }
};

void click(QWidget& widget, Qt::MouseButton button)
{
    // The point must lie inside the widget, as a push button does not count a release outside it
    // as a click.
    const QPointF point(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The held buttons are those left after the event, hence none on release, whereas the press
    // lists its own button as held.
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST(KTButtonTest, TellsTheDelegateOfAClickAfterItsAction)
{
    Parent parent;
    auto* button = new KTButton(&parent);
    button->setGeometry(0, 0, 40, 20);
    ClickLog log;
    // Logs into the same list as the delegate, so that the list shows which of the two came first.
    QObject::connect(button, &QPushButton::clicked, [&] { log.events.push_back("action"); });
    button->setKtDelegate(&log);
    click(*button, Qt::LeftButton);
    EXPECT_EQ(log.events, (std::vector<std::string>{"action", "delegate click"}));
    EXPECT_EQ(log.pressType, QEvent::MouseButtonPress);
}

TEST(KTButtonTest, RightClicksGoToADelegateThatTakesThemElseToTheParent)
{
    const struct {
        const char* name;
        // Each kind pairs with one expected hearer: with 0 or 1 the parent counts one release,
        // with 2 it counts none and the taker has one entry.
        int delegateKind; // 0 none, 1 without right-click handling, 2 with it
        int parentHears;
    } cases[] = {{"no delegate", 0, 1}, {"delegate without it", 1, 1}, {"delegate with it", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parent parent;
        auto* button = new KTButton(&parent);
        button->setGeometry(0, 0, 40, 20);
        ClickLog plain;
        RightClickTaker taker;
        button->setKtDelegate(c.delegateKind == 0 ? nullptr : c.delegateKind == 1 ? &plain : &taker);
        click(*button, Qt::RightButton);
        EXPECT_EQ(parent.rightReleases, c.parentHears);
        EXPECT_EQ(taker.events.size(), c.delegateKind == 2 ? 1u : 0u);
        // The plain log stays empty even as the delegate, because a right click must not be
        // reported as an ordinary click.
        EXPECT_TRUE(plain.events.empty());
    }
}

TEST(KTButtonTest, ForgetsADelegateThatIsGone)
{
    KTButton button;
    auto* gone = new ClickLog;
    button.setKtDelegate(gone);
    delete gone;
    // ClickLog is a QObject, and the button is expected to notice its deletion. The click that
    // follows must then pass without reaching the deleted log.
    EXPECT_EQ(button.ktDelegate(), nullptr);
    click(button, Qt::LeftButton);
}

TEST(KTLargeButtonTest, TitleAndFillFollowTheTypeWhicheverIsSetFirst)
{
    const struct {
        const char* name;
        KTLargeButtonType type;
        // False sets the label before the type, which shows that a later type recolours a title
        // already there.
        bool typeFirst;
        QColor title;
        QColor fill;
        // Differs from the fill only for type 1, whose white face has a grey edge.
        QColor edge;
    } cases[] = {
        {"type 0", 0, true, hex("#686868"), hex("#f2f2f2"), hex("#f2f2f2")},
        {"type 1 then label", 1, true, hex("#686868"), QColor(Qt::white), hex("#f2f2f2")},
        {"label then type 2", 2, false, QColor(Qt::white), hex("#595572"), hex("#595572")},
        {"type 2 then label", 2, true, QColor(Qt::white), hex("#595572"), hex("#595572")},
        {"type 7 is type 0", 7, true, hex("#686868"), hex("#f2f2f2"), hex("#f2f2f2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KTView backdrop;
        backdrop.resize(160, 44);
        backdrop.setBackgroundColor(QColor(Qt::black));
        auto* large = new KTLargeButton;
        KTLargeButton& button = *large;
        backdrop.addSubview(button);
        button.setFrame(QRectF(0, 0, 160, 44));
        if (c.typeFirst) {
            button.onSetButtonType(c.type);
            button.onSetButtonLabel(QStringLiteral("Allow access"));
        } else {
            button.onSetButtonLabel(QStringLiteral("Allow access"));
            button.onSetButtonType(c.type);
        }
        const platform::ui::AttributedString& title = button.attributedTitle();
        EXPECT_EQ(title.string(), QStringLiteral("ALLOW ACCESS"));
        EXPECT_EQ(title.foregroundColor(), c.title);
        EXPECT_DOUBLE_EQ(title.kerning(), 2.0);
        // Stops the test here if there is no font, because the next line dereferences it.
        ASSERT_TRUE(title.font());
        EXPECT_EQ(title.font()->pixelSize(), 11);
        // The case name goes into the file name with dashes, giving for instance
        // KTLargeButton-type-1-then-label.png, so the cases do not overwrite each other.
        const QImage image =
            render(backdrop, QStringLiteral("KTLargeButton-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
        EXPECT_TRUE(hasColour(image, QPoint(8, 22), c.fill));
        EXPECT_TRUE(hasColour(image, QPoint(80, 2), c.edge));
        // The shape starts below the top row and has cut corners, so (80, 0) and (0, 2) still show
        // the backdrop.
        EXPECT_TRUE(hasColour(image, QPoint(80, 0), QColor(Qt::black)));
        EXPECT_TRUE(hasColour(image, QPoint(0, 2), QColor(Qt::black)));
    }
}

// A bundle of our own holding the check box's two pictures: a grey ring and a filled purple disc.
class KTCheckButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking Bundle for the folder puts the pictures where a bundle at this path will look for
        // them. The folder has to exist before write opens files in it.
        const QString resources = platform::Bundle(bundle.path()).resourcePath();
        ASSERT_TRUE(QDir().mkpath(resources));
        write(
            resources, QStringLiteral("checkmark.svg"),
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18"><circle cx="9" cy="9" r="8" fill="none" stroke="#a8a8a8" stroke-width="1.5"/></svg>)");
        write(
            resources, QStringLiteral("checkmark_selected.svg"),
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18"><circle cx="9" cy="9" r="8.5" fill="#8269a8"/><path d="M5 9.5l2.5 2.5 5.5-6" fill="none" stroke="#ffffff" stroke-width="1.6"/></svg>)");
        platform::Bundle::overrideMainBundlePath(bundle.path());
    }
    // Runs before the fixture's members are destroyed, so the override is changed while the
    // temporary folder still exists.
    void TearDown() override { platform::Bundle::overrideMainBundlePath(QString()); }

    static void write(const QString& folder, const QString& name, const char* contents)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A member, so that the folder lasts through the test and is removed with the fixture.
    QTemporaryDir bundle;
};

TEST_F(KTCheckButtonTest, ShowsOnlyThePictureOfItsState)
{
    KTView backdrop;
    backdrop.resize(18, 18);
    backdrop.setBackgroundColor(QColor(Qt::white));
    auto* check = new KTCheckButton;
    backdrop.addSubview(*check);
    check->setFrame(QRectF(0, 0, 18, 18));
    EXPECT_EQ(check->sizeHint(), QSize(18, 18));
    // The ring has no fill, so its centre shows the white backdrop; a purple centre would mean the
    // selected picture was drawn as well.
    EXPECT_TRUE(hasColour(render(backdrop, QStringLiteral("KTCheckButton-off")), QPoint(9, 9), QColor(Qt::white)));
    click(*check, Qt::LeftButton);
    EXPECT_TRUE(check->isChecked());
    // Point (9, 3) is about 6 from the centre, inside the disc's radius of 8.5 and above the white
    // tick, which reaches up only to about 6.
    EXPECT_TRUE(hasColour(render(backdrop, QStringLiteral("KTCheckButton-on")), QPoint(9, 3), hex("#8269a8")));
}

TEST(KTItemCountTextFieldTest, DrawsAWhiteOutlineUnderItsText)
{
    KTView backdrop;
    backdrop.resize(60, 30);
    backdrop.setBackgroundColor(hex("#655b7e"));
    auto* badge = new KTItemCountTextField;
    backdrop.addSubview(*badge);
    badge->setFrame(QRectF(5, 5, 50, 20));
    badge->setAlignment(Qt::AlignCenter);
    badge->setText(QStringLiteral("12"));
    const QImage image = render(backdrop, QStringLiteral("KTItemCountTextField"));
    // The badge covers columns 5 to 54 and rows 5 to 24, so this point is on its top edge and the
    // next on its left edge.
    EXPECT_TRUE(hasColour(image, QPoint(30, 5), QColor(Qt::white)));
    EXPECT_TRUE(hasColour(image, QPoint(5, 15), QColor(Qt::white)));
    // Five pixels in from the left and clear of the centred text, the backdrop shows through: the
    // outline is not filled.
    EXPECT_TRUE(hasColour(image, QPoint(10, 15), hex("#655b7e")));
}

} // namespace
