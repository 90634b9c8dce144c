/*
 * Checks how the button types keep their checked state, title, font and colour in step, and that
 * the segment control's buttons use the same attributed titles. Clicks are made by sending mouse
 * events straight to the widget, and styled titles come from one helper, so a test reads as set
 * up, click, compare. The widgets are shown for real, which needs a running QApplication.
 */
#include "platform/ui/text/AttributedString.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTSegmentControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

namespace {

// Sends a press and a release at one point in the widget's own coordinates. Both are delivered
// before the function returns, so the caller can check the result on the next line. The release
// carries NoButton as its held buttons, because the left button is already up by then.
void click(QWidget& widget, QPoint point)
{
    const QPointF local(point);
    const QPointF global = widget.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// Builds a title with all-caps kerning, font and colour, so a test can tell whether the button
// takes its look from the title.
platform::ui::AttributedString titled(const char* text, const char* color)
{
    platform::ui::AttributedString title =
        platform::ui::AttributedString::withKerning(QString::fromLatin1(text), platform::ui::AttributedString::kAllCapsKerning);
    title.setFont(KTFont::appFontOfSize(11));
    title.setForegroundColor(KTColor::colorFromHexString(QString::fromLatin1(color)));
    return title;
}

TEST(KTButtonTypesTest, ASwitchFlipsOnEachClickAnywhereOnItAndFitsItsTitle)
{
    KTButton button;
    button.setButtonType(KTButtonType::Switch);
    button.setTitle(QStringLiteral("Nag me every 10 minutes"));
    button.setTag(4);
    button.resize(button.sizeHint());
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });

    // On the box, then on the title's far end.
    click(button, QPoint(8, button.height() / 2));
    EXPECT_TRUE(button.isChecked());
    // Three pixels from the right edge lies on the title, so this fails if only the box reacts.
    click(button, QPoint(button.width() - 3, button.height() / 2));
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button.tag(), 4);

    // The title is measured in the button's own font, at any size of it: nothing is cut off.
    for (const double points : {11.0, 13.0, 16.0}) {
        button.setFont(KTFont::appFontOfSize(points));
        const QFontMetrics metrics(button.font(), &button);
        // The hint must leave 20 beyond the title's advance. Reading the metrics from the button's
        // current font after each change catches a size computed for an earlier font.
        EXPECT_GE(button.sizeHint().width(), 14 + 6 + metrics.horizontalAdvance(button.text())) << points;
        EXPECT_GE(button.sizeHint().height(), metrics.height()) << points;
    }

    button.setFont(KTFont::appFontOfSize(13));
    button.setChecked(true);
    // A plain title keeps the button's own font through the toggle.
    EXPECT_EQ(button.font(), KTFont::appFontOfSize(13));
    button.resize(button.sizeHint());
    button.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("switch_on.png")));
}

TEST(KTButtonTypesTest, AToggleShowsItsAlternateTitleWhileOnInItsOwnAttributes)
{
    KTButton button;
    button.setButtonType(KTButtonType::Toggle);
    button.setAttributedTitle(titled("NOTES", "#333333"));
    button.setAttributedAlternateTitle(titled("NOTES!", "#8269A8"));
    button.show();

    EXPECT_EQ(button.text(), QStringLiteral("NOTES"));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), KTColor::colorFromHexString(QStringLiteral("#333333")));
    // The title's kerning reaches the widget as letter spacing on its font.
    EXPECT_DOUBLE_EQ(button.font().letterSpacing(), 2.0);

    click(button, button.rect().center());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.text(), QStringLiteral("NOTES!"));
    // The colour changes with the text, so the alternate title brings its own attributes and does
    // not borrow those of the normal one.
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), KTColor::colorFromHexString(QStringLiteral("#8269A8")));

    // Set from code the same way.
    button.setChecked(false);
    EXPECT_EQ(button.text(), QStringLiteral("NOTES"));

    // Without an alternate title a toggle keeps its title; a momentary button never stays on.
    KTButton plain;
    plain.setButtonType(KTButtonType::Toggle);
    plain.setTitle(QStringLiteral("Place"));
    plain.setChecked(true);
    EXPECT_EQ(plain.text(), QStringLiteral("Place"));
    // The button is on when its type changes, and the new type takes away its ability to be
    // checked.
    plain.setButtonType(KTButtonType::MomentaryPushIn);
    EXPECT_FALSE(plain.isCheckable());
}

// No button type is chosen and the text goes in through setText, so toggling must not replace it
// with a title held elsewhere.
TEST(KTButtonTypesTest, ButtonsTitledInCodeKeepTheirTextWhenToggled)
{
    KTButton button;
    button.setCheckable(true);
    button.setText(QStringLiteral("Plain"));
    button.setChecked(true);
    EXPECT_EQ(button.text(), QStringLiteral("Plain"));
}

TEST(KTButtonTypesTest, TheSegmentControlTitlesItsButtonsThroughTheSharedAttributedTitle)
{
    KTSegmentControl control;
    // The label's plain text and the attributed title must agree, which shows the text was not set
    // on its own.
    EXPECT_EQ(control.leftButton().attributedTitle().string(), control.leftButton().text());
    EXPECT_DOUBLE_EQ(control.leftButton().attributedTitle().kerning(), platform::ui::AttributedString::kAllCapsKerning);
    EXPECT_EQ(control.rightButton().palette().color(QPalette::ButtonText), QColor(Qt::white));
}

} // namespace
