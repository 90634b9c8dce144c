/*
 * Checks Solver against small systems whose solutions can be worked out by hand. A test adds
 * constraints, calls updateVariables and only then reads the variables, since that call is what
 * brings the solution into them. A constraint built without a strength is required, and one
 * combined with a strength is a wish that may be violated. Later tests cover removal, wrongly used
 * constraints, conflicts among required constraints and a long chain that is changed after it was
 * built.
 */
#include "platform/ui/layout/Solver.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform::layout;

constexpr double kTolerance = 1.0e-6;

TEST(SolverTest, LeftPlusWidthEqualsRightSolvesForTheFreeEdge)
{
    struct Case {
        const char* name;
        // A function rather than finished constraints, because each case solves for variables of
        // its own that do not exist yet when the table is built.
        std::function<std::vector<Constraint>(const Variable&, const Variable&, const Variable&)> pins;
        double left;
        double width;
        double right;
    };
    const std::vector<Case> cases = {
        {"left and width",
         [](auto& l, auto& w, auto&) {
             return std::vector{l == 10, w == 90};
         },
         10, 90, 100},
        {"left and right",
         [](auto& l, auto&, auto& r) {
             return std::vector{l == 10, r == 70};
         },
         10, 60, 70},
        {"width and right",
         [](auto&, auto& w, auto& r) {
             return std::vector{w == 30, r == 50};
         },
         20, 30, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variable left("left");
        Variable width("width");
        Variable right("right");
        Solver solver;
        // One equation with three unknowns: any two pins determine the third, so 10 and 90 give
        // 100, and 10 and 70 leave a width of 60.
        solver.addConstraint(left + width == right);
        for (const Constraint& pin : c.pins(left, width, right)) {
            solver.addConstraint(pin);
        }
        solver.updateVariables();
        EXPECT_NEAR(left.value(), c.left, kTolerance);
        EXPECT_NEAR(width.value(), c.width, kTolerance);
        EXPECT_NEAR(right.value(), c.right, kTolerance);
    }
}

TEST(SolverTest, RequiredConstraintBeatsAnyNumberOfWeakerOnes)
{
    Variable x("x");
    Solver solver;
    for (int i = 0; i < 20; ++i) {
        // Twenty wishes for 50 up to 69 are in place before the required value arrives, so the
        // solver has to move away from a solution it already has.
        solver.addConstraint((x == 50 + i) | Strength::defaultHigh);
    }
    solver.addConstraint(x == 10);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10, kTolerance);
}

TEST(SolverTest, RequiredInequalitiesBoundWhatAWeakerConstraintAsks)
{
    struct Case {
        double wanted;
        double expected;
    };
    // A wish outside the range ends at the nearer bound: 5 becomes 10 and 25 becomes 20, while 15
    // is met exactly.
    for (const Case& c : {Case{5, 10}, Case{15, 15}, Case{25, 20}}) {
        SCOPED_TRACE(c.wanted);
        Variable x("x");
        Solver solver;
        solver.addConstraint(x >= 10);
        solver.addConstraint(x <= 20);
        solver.addConstraint((x == c.wanted) | Strength::defaultLow);
        solver.updateVariables();
        EXPECT_NEAR(x.value(), c.expected, kTolerance);
    }
}

// Each priority is satisfied before any lower one, whatever the numbers below it.
TEST(SolverTest, HigherPriorityWinsAgainstAnyNumberOfLowerOnes)
{
    // Strengths must rank, not add up. Fifty wishes of 250 weigh 12500 together against a single
    // 251, so a solver that used strengths as plain factors would settle on 100 instead of 0.
    struct Case {
        const char* name;
        double strong;
        double weak;
        int weakCount;
    };
    const std::vector<Case> cases = {
        {"751 over 750", 751, 750, 10},
        {"750 over 250", Strength::defaultHigh, Strength::defaultLow, 10},
        {"251 over 250", 251, Strength::defaultLow, 50},
        {"2 over 1", 2, Strength::lowest, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variable x("x");
        Solver solver;
        for (int i = 0; i < c.weakCount; ++i) {
            solver.addConstraint((x == 100) | c.weak);
        }
        // The strong wish comes last and has to displace the value that the weak ones already
        // agreed on.
        solver.addConstraint((x == 0) | c.strong);
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 0, kTolerance);
    }
}

TEST(SolverTest, LowerPrioritiesStillDecideWhatHigherOnesLeaveOpen)
{
    Variable x("x");
    Variable y("y");
    Solver solver;
    solver.addConstraint(x + y == 100);
    solver.addConstraint((x >= 30) | Strength::defaultHigh);
    // Because x + y is 100, this wish and the one for y = 100 both pull x to 0. The stronger bound
    // stops x at 30, which leaves 70 for y.
    solver.addConstraint((x == 0) | Strength::windowSizeStayPut);
    solver.addConstraint((y == 100) | Strength::defaultLow);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 30, kTolerance);
    EXPECT_NEAR(y.value(), 70, kTolerance);
}

TEST(SolverTest, RemovingAConstraintRestoresTheWeakerSolution)
{
    Variable x("x");
    Variable y("y");
    Solver solver;
    solver.addConstraint(y == x + 5);
    solver.addConstraint((x == 10) | Strength::defaultLow);
    // Kept in named objects because removal needs the very constraint that was added; the solver
    // tells separately built ones apart even when they read the same.
    const Constraint strong = (x == 50) | Strength::defaultHigh;
    const Constraint bound = x <= 30;
    solver.addConstraint(strong);
    solver.addConstraint(bound);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 30, kTolerance);

    // Without the bound the strong wish is met in full, so x rises from 30 to 50 and y follows to
    // 55.
    solver.removeConstraint(bound);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 50, kTolerance);
    EXPECT_NEAR(y.value(), 55, kTolerance);

    solver.removeConstraint(strong);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10, kTolerance);
    EXPECT_NEAR(y.value(), 15, kTolerance);
    EXPECT_FALSE(solver.hasConstraint(strong));
}

TEST(SolverTest, ConstraintCanBeAddedAgainAfterRemoval)
{
    Variable x("x");
    Solver solver;
    const Constraint pin = x == 40;
    solver.addConstraint((x == 10) | Strength::defaultLow);
    // Several rounds show that a removal leaves nothing behind that would reject the same
    // constraint later or keep x at 40.
    for (int round = 0; round < 3; ++round) {
        solver.addConstraint(pin);
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 40, kTolerance);
        solver.removeConstraint(pin);
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 10, kTolerance);
    }
}

TEST(SolverTest, RepeatedRequiredEqualityIsHeldAndRemovable)
{
    Variable x("x");
    Solver solver;
    // Two separate constraints with the same content. The second is redundant but is no duplicate,
    // so adding it must not throw.
    const Constraint first = x == 10;
    const Constraint second = x == 10;
    solver.addConstraint(first);
    solver.addConstraint(second);
    solver.removeConstraint(first);
    // The wish for 99 tests whether the second equality still holds on its own after the first was
    // removed; if it had gone too, x would become 99.
    solver.addConstraint((x == 99) | Strength::defaultHigh);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10, kTolerance);

    solver.removeConstraint(second);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 99, kTolerance);
}

TEST(SolverTest, MisuseIsReportedWithTypedErrors)
{
    Variable x("x");
    Solver solver;
    const Constraint pin = x == 10;
    solver.addConstraint(pin);
    EXPECT_TRUE(solver.hasConstraint(pin));
    EXPECT_THROW(solver.addConstraint(pin), DuplicateConstraint);
    // The variant that breaks conflicts recovers only from conflicts; adding the same constraint
    // twice still throws.
    EXPECT_THROW(solver.addConstraintBreakingConflict(pin), DuplicateConstraint);

    const Constraint stranger = x == 20;
    EXPECT_FALSE(solver.hasConstraint(stranger));
    // A try block instead of EXPECT_THROW, so that the constraint carried by the error can be
    // compared. FAIL ends the test if nothing is thrown.
    try {
        solver.removeConstraint(stranger);
        FAIL() << "removing an unknown constraint succeeded";
    } catch (const UnknownConstraint& error) {
        EXPECT_TRUE(error.constraint() == stranger);
    }
}

// One conflict among equalities alone, one that only the first phase of the simplex finds.
struct Conflict {
    const char* name;
    // Builds the constraint late, because the variables belong to the fixture, which does not
    // exist when the parameters are listed.
    std::function<Constraint(const Variable& x, const Variable& y)> make;
    // The text expected in the log, with the variables gathered on the left: y == x + 6 reads y -
    // x == 6.
    std::string description;
};

// GoogleTest finds this by argument lookup and prints the name of a parameter instead of its raw
// bytes.
void PrintTo(const Conflict& conflict, std::ostream* stream)
{
    *stream << conflict.name;
}

class SolverConflictTest : public ::testing::TestWithParam<Conflict> {
protected:
    // Given x between 10 and 40, y = x + 5, and a weak wish for x = 30.
    void SetUp() override
    {
        solver.addConstraint(x >= 10);
        solver.addConstraint(x <= 40);
        solver.addConstraint(y == x + 5);
        solver.addConstraint((x == 30) | Strength::defaultLow);
    }

    // The weak wish gives x = 30 and the equality y = 35. A leftover of the rejected constraint
    // would shift one of them or make the update fail.
    void expectOthersHold()
    {
        solver.updateVariables();
        EXPECT_NEAR(x.value(), 30, kTolerance);
        EXPECT_NEAR(y.value(), 35, kTolerance);
    }

    Variable x{"x"};
    Variable y{"y"};
    Solver solver;
};

TEST_P(SolverConflictTest, ThrowingAddLeavesTheSolverAsItWas)
{
    const Constraint conflicting = GetParam().make(x, y);
    try {
        solver.addConstraint(conflicting);
        FAIL() << "a conflicting constraint was added";
    } catch (const UnsatisfiableConstraint& error) {
        EXPECT_TRUE(error.constraint() == conflicting);
    }
    EXPECT_FALSE(solver.hasConstraint(conflicting));
    expectOthersHold();

    // The solver must also remain usable, not just keep its values: a new required x = 20
    // overrides the wish for 30 and takes y to 25.
    solver.addConstraint(x == 20);
    solver.updateVariables();
    EXPECT_NEAR(y.value(), 25, kTolerance);
}

TEST_P(SolverConflictTest, LayoutPassLogsAndBreaksTheConflictingConstraint)
{
    // The capture has to exist before the add, since the message is logged during that call.
    const platform::Log::Capture log;
    const Constraint conflicting = GetParam().make(x, y);

    EXPECT_FALSE(solver.addConstraintBreakingConflict(conflicting));

    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral("Unable to simultaneously satisfy constraints. Will attempt to recover by "
                                         "breaking constraint %1")
                              .arg(QString::fromStdString(GetParam().description))});
    EXPECT_FALSE(solver.hasConstraint(conflicting));
    expectOthersHold();
}

// Each case contradicts the fixture: y cannot be both x + 5 and x + 6, x >= 50 exceeds the bound
// of 40, and y = 2 would need x = -3, below 10. The names become part of the test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Conflicts, SolverConflictTest,
    ::testing::Values(Conflict{"EqualityAgainstEqualities",
                               [](const Variable& x, const Variable& y) { return y == x + 6; }, "y - x == 6"},
                      Conflict{"InequalityAgainstInequalities",
                               [](const Variable& x, const Variable&) { return x >= 50; }, "x >= 50"},
                      Conflict{"EqualityAgainstInequalities", [](const Variable&, const Variable& y) { return y == 2; },
                               "y == 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two hundred views in a row, each 8 points after the one before: the chain
// solves at once, and a change at its head ripples through it incrementally.
TEST(SolverTest, ChainOfTwoHundredViewsSolvesQuicklyAndExactly)
{
    constexpr int kViews = 200;
    constexpr double kSpacing = 8;
    constexpr auto kBudget = std::chrono::seconds(2);
    const auto start = std::chrono::steady_clock::now();

    Solver solver;
    std::vector<Variable> lefts;
    std::vector<Variable> widths;
    std::vector<Constraint> widthConstraints;
    for (int i = 0; i < kViews; ++i) {
        lefts.emplace_back("left" + std::to_string(i));
        widths.emplace_back("width" + std::to_string(i));
        // The widths repeat 40, 50, 60 along the row.
        widthConstraints.push_back(widths[i] == 40 + 10 * (i % 3));
        solver.addConstraint(widthConstraints[i]);
        // Each width also gets a wish that can never be met, so the solver carries 200 violated
        // constraints through the later changes.
        solver.addConstraint((widths[i] == 500) | Strength::defaultLow);
        if (i > 0) {
            solver.addConstraint(lefts[i] == lefts[i - 1] + widths[i - 1] + kSpacing);
        }
    }
    solver.addConstraint(lefts[0] >= 0);
    solver.addEditVariable(lefts[0], Strength::defaultHigh);

    // All constraints are in place by now, so this suggestion and the new constant below are
    // handled as changes to a solved system.
    solver.suggestValue(lefts[0], 20);
    widthConstraints[0].setConstant(100);
    solver.updateVariables();

    // The time covers building the chain and the first change, but not the checks that follow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBudget);
    // Walks the row as the solver should have laid it out: 20, then 20 + 100 + 8 = 128, then 128 +
    // 50 + 8 = 186, and so on.
    double expectedLeft = 20;
    for (int i = 0; i < kViews; ++i) {
        const double expectedWidth = i == 0 ? 100 : 40 + 10 * (i % 3);
        // Stops at the first wrong view, since one error would shift every view after it.
        ASSERT_NEAR(lefts[i].value(), expectedLeft, kTolerance) << "view " << i;
        ASSERT_NEAR(widths[i].value(), expectedWidth, kTolerance) << "view " << i;
        expectedLeft += expectedWidth + kSpacing;
    }

    // The edit is only a strong wish, so the required left edge >= 0 holds it at 0 and the row
    // moves left by 20, not by 50.
    solver.suggestValue(lefts[0], -30);
    solver.updateVariables();
    EXPECT_NEAR(lefts[0].value(), 0, kTolerance);
    // After the loop expectedLeft is where a further view would start, 11670. Taking off the shift
    // of 20, the last width of 50 and the spacing of 8 gives 11592.
    EXPECT_NEAR(lefts[kViews - 1].value(), expectedLeft - 20 - widths[kViews - 1].value() - kSpacing, kTolerance);
}

} // namespace
