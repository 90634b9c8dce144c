/*
 * Checks how a stepper turns typed text, arrow clicks and keys into a count inside its range, and
 * when it emits valueChanged. Text is read as a leading integer and then clamped, and the field is
 * rewritten with the result. Input by the user emits the signal, while setIntegerValue clamps
 * silently.
 */
#include "toolkit/KTStepper.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <limits>

namespace {

void click(QWidget& widget, QPointF point)
{
    const QPointF global = widget.mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

struct TypedCase {
    const char* text;
    std::int64_t value;
    const char* shown;
};

class KTStepperTypingTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(KTStepperTypingTest, TypedTextReadsAsACountWithinTheRange)
{
    const TypedCase& row = GetParam();
    KTStepper stepper;
    stepper.setRange(1, 999);
    int changes = 0;
    // Connected after setRange, so a change of value caused by the range is not counted.
    QObject::connect(&stepper, &KTStepper::valueChanged, [&changes] { ++changes; });

    stepper.countField()->setText(QString::fromUtf8(row.text));
    // QLineEdit emits textEdited for edits by the user but not for setText, so the signal is
    // emitted by hand.
    emit stepper.countField()->textEdited(stepper.countField()->text());

    EXPECT_EQ(stepper.integerValue(), row.value);
    EXPECT_EQ(stepper.countField()->text(), QString::fromUtf8(row.shown));
    EXPECT_EQ(changes, 1);
}

// Text without leading digits reads as 0 and is raised to 1, while 1000 is lowered to 999. Numbers
// too long for 64 bits saturate first and are clamped after that, keeping their sign.
INSTANTIATE_TEST_SUITE_P(Texts, KTStepperTypingTest,
                         ::testing::Values(TypedCase{"12", 12, "12"}, TypedCase{"0", 1, "1"},
                                           TypedCase{"", 1, "1"}, TypedCase{"abc", 1, "1"},
                                           TypedCase{"-5", 1, "1"}, TypedCase{"1000", 999, "999"},
                                           TypedCase{"12x", 12, "12"},
                                           TypedCase{"99999999999999999999999", 999, "999"},
                                           TypedCase{"-99999999999999999999999", 1, "1"}));

TEST(KTStepperTest, TheLeadingIntegerOfATextSaturatesAtTheBounds)
{
    // Leading spaces and a plus sign are accepted, and reading stops at the space after 42.
    EXPECT_EQ(KTStepper::integerValueOfText(QStringLiteral("  +42 apples")), 42);
    EXPECT_EQ(KTStepper::integerValueOfText(QStringLiteral("-7")), -7);
    EXPECT_EQ(KTStepper::integerValueOfText(QStringLiteral("x1")), 0);
    // One more than the largest 64-bit value, so wrapping round would show as a negative number.
    EXPECT_EQ(KTStepper::integerValueOfText(QStringLiteral("9223372036854775808")),
              std::numeric_limits<std::int64_t>::max());
}

TEST(KTStepperTest, ArrowsAndKeysStepWithinTheRangeAndSetValuesAreClamped)
{
    KTStepper stepper;
    stepper.setRange(1, 3);
    stepper.resize(stepper.sizeHint());
    stepper.show();
    int changes = 0;
    QObject::connect(&stepper, &KTStepper::valueChanged, [&changes] { ++changes; });

    stepper.setIntegerValue(0);
    EXPECT_EQ(stepper.integerValue(), 1);
    stepper.setIntegerValue(1000);
    EXPECT_EQ(stepper.integerValue(), 3);
    EXPECT_EQ(changes, 0);

    // The lower arrow, twice quickly, then the upper one at the top of the range.
    const double arrowsX = stepper.width() - 6;
    // Aims 6 in from the right edge and 4 up from the bottom, inside the lower arrow.
    click(stepper, {arrowsX, stepper.height() - 4.0});
    click(stepper, {arrowsX, stepper.height() - 4.0});
    EXPECT_EQ(stepper.integerValue(), 1);
    click(stepper, {arrowsX, stepper.height() - 4.0});
    EXPECT_EQ(stepper.integerValue(), 1);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(stepper.countField(), &up);
    EXPECT_EQ(stepper.integerValue(), 2);
    EXPECT_EQ(stepper.countField()->text(), QStringLiteral("2"));
    // The value went 3, 2, 1, 1, 2: the third click left it at 1 and still counts as a change.
    EXPECT_EQ(changes, 4);

    // A range that leaves the value outside moves it in.
    stepper.setRange(5, 10);
    EXPECT_EQ(stepper.integerValue(), 5);
}

} // namespace
