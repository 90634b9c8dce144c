/*
 * Checks how constraints are built from expressions and how a later change of their constant
 * reaches the solvers that hold them. A constraint keeps its variable terms on one side and a
 * single constant on the other. The tests call setConstant() on their own object and do not tell
 * the solver, then call updateVariables(), which must come before values are read.
 */
#include "platform/ui/layout/Constraint.h"

#include "platform/core/Log.h"
#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace platform::layout;

constexpr double kTolerance = 1.0e-6;

TEST(ConstraintTest, BuiltFromArithmeticItReadsAsTermsAgainstAConstant)
{
    const Variable x("x");
    const Variable y("y");
    struct Case {
        Constraint constraint;
        std::string description;
        double constant;
    };
    // Variables move to the left and numbers to the right: 2 * (x - 3) >= y / 2 becomes 2x - 6 >=
    // 0.5y and then 2x - 0.5y >= 6. Terms that cancel are dropped, and a constraint left without
    // terms can still be built and reads as 0.
    const Case cases[] = {
        {x + 2 * y - 10 == 0, "x + 2 * y == 10", 10},
        {x + 8 <= y, "x - y <= -8", -8},
        {2 * (x - 3) >= y / 2, "2 * x - 0.5 * y >= 6", 6},
        {-x == 3 - y, "-x + y == 3", 3},
        {x + x - y + y == 4, "2 * x == 4", 4},
        {x - x == 5, "0 == 5", 5},
        {(x <= 100) | 751, "x <= 100 (priority 751)", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.constraint.description(), c.description);
        EXPECT_EQ(c.constraint.constant(), c.constant) << c.description;
    }
}

TEST(ConstraintTest, StrengthIsBroughtIntoThePriorityScale)
{
    const Variable x("x");
    struct Case {
        double given;
        double kept;
    };
    // The scale runs from 1 to 1000. Values outside it move to the nearer end, NaN becomes the
    // weakest, and fractions are kept.
    const Case cases[] = {{Strength::defaultHigh, 750},
                          {5000, 1000},
                          {0, 1},
                          {-20, 1},
                          {std::numeric_limits<double>::quiet_NaN(), 1},
                          {250.5, 250.5}};
    for (const Case& c : cases) {
        const Constraint constraint = (x == 1) | c.given;
        EXPECT_EQ(constraint.strength(), c.kept) << c.given;
    }
    EXPECT_TRUE((x == 1).isRequired());
    EXPECT_FALSE(((x == 1) | 999).isRequired());
}

// Given a view whose right edge follows its stored width constraint, inside
// a container 200 wide that its right edge must not pass.
class StoredConstraintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With these three, right is 20 + width, so a width above 180 cannot be met.
        solver.addConstraint(left == 20);
        solver.addConstraint(right == left + width);
        solver.addConstraint(right <= 200);
    }

    double solvedRight()
    {
        solver.updateVariables();
        return right.value();
    }

    Variable left{"left"};
    Variable width{"width"};
    Variable right{"right"};
    Solver solver;
};

TEST_F(StoredConstraintTest, ChangingTheConstantOfAWeakerConstraintReSolves)
{
    Constraint stored = (width == 100) | Strength::defaultHigh;
    solver.addConstraint(stored);
    EXPECT_NEAR(solvedRight(), 120, kTolerance);

    // A width of 300 would put right at 320, but the required limit holds it at 200. The step to
    // 30 shows that the constraint was only outweighed, not lost.
    for (const auto& [constant, expected] : {std::pair{150.0, 170.0}, {300.0, 200.0}, {30.0, 50.0}}) {
        stored.setConstant(constant);
        EXPECT_NEAR(solvedRight(), expected, kTolerance) << constant;
    }
    EXPECT_TRUE(solver.hasConstraint(stored));
}

TEST_F(StoredConstraintTest, ChangingTheConstantOfARequiredConstraintReSolves)
{
    Constraint stored = width == 100;
    solver.addConstraint(stored);
    // Pulls the width towards 0, so 20 + 170 = 190 and 20 + 60 = 80 are reached only if the
    // required constraint still holds.
    solver.addConstraint((width == 0) | Strength::defaultLow);

    stored.setConstant(170);
    EXPECT_NEAR(solvedRight(), 190, kTolerance);
    stored.setConstant(60);
    EXPECT_NEAR(solvedRight(), 80, kTolerance);
    EXPECT_TRUE(solver.hasConstraint(stored));
}

TEST_F(StoredConstraintTest, RequiredConstantThatNoLongerFitsIsLoggedAndBroken)
{
    const platform::Log::Capture log;
    Constraint stored = width == 100;
    solver.addConstraint(stored);
    // Takes over once the required constraint is broken: right falls back to 20 + 50 = 70.
    solver.addConstraint((width == 50) | Strength::defaultLow);

    // Would need right at 270, past the required limit of 200.
    stored.setConstant(250);

    EXPECT_TRUE(log.contains(QStringLiteral(
        "Unable to simultaneously satisfy constraints. Will attempt to recover by breaking constraint width == 250")));
    EXPECT_FALSE(solver.hasConstraint(stored));
    EXPECT_NEAR(solvedRight(), 70, kTolerance);

    // Once out of the solver, the constraint is the caller's to add again.
    stored.setConstant(90);
    EXPECT_NEAR(solvedRight(), 70, kTolerance);
    // Only now does the new constant count, giving 20 + 90 = 110.
    solver.addConstraint(stored);
    EXPECT_NEAR(solvedRight(), 110, kTolerance);
}

TEST(ConstraintTest, ConstantChangeReachesEverySolverHoldingTheConstraint)
{
    Variable x("x");
    Constraint shared = x == 10;
    // Held by pointer so that it can be destroyed while the constraint and the second solver live
    // on.
    auto first = std::make_unique<Solver>();
    Solver second;
    first->addConstraint(shared);
    second.addConstraint(shared);

    shared.setConstant(25);
    first->updateVariables();
    EXPECT_NEAR(x.value(), 25, kTolerance);
    // Both solvers write to the same variable, so the first result is wiped; otherwise the next
    // check would pass even if the second solver had done nothing.
    x.setValue(0);
    second.updateVariables();
    EXPECT_NEAR(x.value(), 25, kTolerance);

    // A solver that is gone no longer hears of the constraint.
    first.reset();
    shared.setConstant(40);
    second.updateVariables();
    EXPECT_NEAR(x.value(), 40, kTolerance);
}

} // namespace
