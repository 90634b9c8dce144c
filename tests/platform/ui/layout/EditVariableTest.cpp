#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::layout;

constexpr double kTolerance = 1.0e-6;

// A bar inside a track from 0 to 100, at least 10 wide, whose two ends are
// dragged: the right end's drag is the stronger of the two.
class DraggedBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        solver.addConstraint(middle == (left + right) / 2);
        solver.addConstraint(right >= left + 10);
        solver.addConstraint(left >= 0);
        solver.addConstraint(right <= 100);
        solver.addEditVariable(left, Strength::windowSizeStayPut);
        solver.addEditVariable(right, Strength::defaultHigh);
    }

    void drag(double toLeft, double toRight)
    {
        solver.suggestValue(left, toLeft);
        solver.suggestValue(right, toRight);
        solver.updateVariables();
    }

    Variable left{"left"};
    Variable right{"right"};
    Variable middle{"middle"};
    Solver solver;
};

TEST_F(DraggedBarTest, TwoEditVariablesFollowTheirSuggestionsWithinTheConstraints)
{
    struct Case {
        double toLeft;
        double toRight;
        double left;
        double right;
    };
    const Case cases[] = {
        {20, 60, 20, 60},   // both as asked
        {95, 99, 89, 99},   // the bar's width pushes the weaker left end back
        {-10, 50, 0, 50},   // the track stops the left end
        {40, 130, 40, 100}, // and the right one
        {50, 45, 35, 45},   // ends that cross keep the width, the stronger end where asked
        {20, 60, 20, 60},   // and back again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toLeft << " to " << c.toRight);
        drag(c.toLeft, c.toRight);
        EXPECT_NEAR(left.value(), c.left, kTolerance);
        EXPECT_NEAR(right.value(), c.right, kTolerance);
        EXPECT_NEAR(middle.value(), (c.left + c.right) / 2, kTolerance);
    }
}

TEST_F(DraggedBarTest, RemovedEditVariableNoLongerFollowsSuggestions)
{
    solver.addConstraint((left == 30) | Strength::defaultLow);
    drag(10, 80);
    EXPECT_NEAR(left.value(), 10, kTolerance);

    solver.removeEditVariable(left);
    EXPECT_FALSE(solver.hasEditVariable(left));
    EXPECT_THROW(solver.suggestValue(left, 10), UnknownEditVariable);
    solver.updateVariables();
    EXPECT_NEAR(left.value(), 30, kTolerance);
    EXPECT_NEAR(right.value(), 80, kTolerance);
}

TEST(EditVariableTest, NewEditVariableHoldsItsCurrentValueUntilASuggestion)
{
    Variable x("x");
    x.setValue(42);
    Solver solver;
    solver.addConstraint((x == 0) | Strength::defaultLow);
    solver.addEditVariable(x, Strength::defaultHigh);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 42, kTolerance);

    solver.suggestValue(x, 7);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 7, kTolerance);
}

TEST(EditVariableTest, MisuseIsReportedWithTypedErrors)
{
    Variable x("x");
    Variable y("y");
    Solver solver;
    solver.addEditVariable(x, Strength::defaultHigh);
    EXPECT_TRUE(solver.hasEditVariable(x));
    EXPECT_THROW(solver.addEditVariable(x, Strength::defaultLow), DuplicateEditVariable);
    EXPECT_THROW(solver.suggestValue(y, 1), UnknownEditVariable);
    EXPECT_THROW(solver.removeEditVariable(y), UnknownEditVariable);
    EXPECT_THROW(solver.addEditVariable(y, Strength::required), BadRequiredStrength);
    EXPECT_THROW(solver.addEditVariable(y, 5000), BadRequiredStrength);
    EXPECT_FALSE(solver.hasEditVariable(y));
}

} // namespace
