#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::layout;

constexpr double kTolerance = 1.0e-6;
constexpr double kIntrinsicWidth = 100;
constexpr double kPadding = 10;

// A view with an intrinsic width, which hugs it at one priority and resists
// compression below it at another, as the view layer constrains every view
// that has a content size.
struct ContentView {
    ContentView(double huggingPriority, double compressionPriority)
        : hugging((right - left <= kIntrinsicWidth) | huggingPriority)
        , compressionResistance((right - left >= kIntrinsicWidth) | compressionPriority)
    {
    }

    void install(Solver& solver) const
    {
        solver.addConstraint(hugging);
        solver.addConstraint(compressionResistance);
    }

    void setIntrinsicWidth(double width)
    {
        hugging.setConstant(width);
        compressionResistance.setConstant(width);
    }

    double width() const { return right.value() - left.value(); }

    Variable left{"view.left"};
    Variable right{"view.right"};
    Constraint hugging;
    Constraint compressionResistance;
};

TEST(ContentSizeTest, HuggingAndCompressionResistanceYieldOnlyToStrongerConstraints)
{
    struct Case {
        double containerWidth;
        double trailingPriority;
        double expectedWidth;
    };
    const std::vector<Case> cases = {
        {300, Strength::windowSizeStayPut, 300}, // stronger than hugging: stretched
        {300, 200, kIntrinsicWidth},             // weaker than hugging: hugs its content
        {80, Strength::required, 80},            // stronger than compression resistance: compressed
        {80, 751, 80},                           // just above compression resistance
        {80, 749, kIntrinsicWidth},              // weaker: overflows the container
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "container " << c.containerWidth << ", priority " << c.trailingPriority);
        Variable containerLeft("container.left");
        Variable containerRight("container.right");
        ContentView view(Strength::defaultLow, Strength::defaultHigh);
        Solver solver;
        solver.addConstraint(containerLeft == 0);
        solver.addConstraint(containerRight == c.containerWidth);
        solver.addConstraint(view.left == containerLeft);
        solver.addConstraint((view.right == containerRight) | c.trailingPriority);
        view.install(solver);
        solver.updateVariables();
        EXPECT_NEAR(view.width(), c.expectedWidth, kTolerance);
    }
}

TEST(ContentSizeTest, NewIntrinsicSizeMovesTheConstraintsItGave)
{
    Variable containerRight("container.right");
    ContentView view(Strength::defaultLow, Strength::defaultHigh);
    Solver solver;
    solver.addConstraint(view.left == 0);
    solver.addConstraint(containerRight == 300);
    solver.addConstraint((view.right == containerRight) | 200);
    view.install(solver);

    for (const double intrinsic : {140.0, 60.0, 320.0}) {
        view.setIntrinsicWidth(intrinsic);
        solver.updateVariables();
        EXPECT_NEAR(view.width(), intrinsic, kTolerance);
    }
}

// The fitting size squeezes the container at the lowest layout priority, so
// only what resists compression more strongly than that keeps it open.
TEST(ContentSizeTest, FittingSizeKeepsWhatResistsCompressionAboveFittingPriority)
{
    struct Case {
        double compressionPriority;
        double fittingWidth;
    };
    for (const Case& c : {Case{Strength::defaultHigh, kIntrinsicWidth + 2 * kPadding},
                          Case{Strength::fittingSizeCompression - 1, 2 * kPadding}}) {
        SCOPED_TRACE(c.compressionPriority);
        Variable containerLeft("container.left");
        Variable containerWidth("container.width");
        ContentView view(Strength::defaultLow, c.compressionPriority);
        Solver solver;
        solver.addConstraint(containerLeft == 0);
        solver.addConstraint(view.left == containerLeft + kPadding);
        solver.addConstraint(containerLeft + containerWidth == view.right + kPadding);
        solver.addConstraint(view.right >= view.left);
        view.install(solver);

        solver.addConstraint((containerWidth == 0) | Strength::fittingSizeCompression);
        solver.updateVariables();
        EXPECT_NEAR(containerWidth.value(), c.fittingWidth, kTolerance);
    }
}

} // namespace
