/*
 * Runs the layout of a window in passes over one solver. Changes to constraints, constants and
 * content sizes all end in setNeedsLayout(), which queues the engine once and schedules a single
 * turn of the main queue for all windows. A pass feeds in the root's size and the content sizes,
 * solves, writes frames down the widget tree and then calls the layout hooks. Changes made by
 * those hooks set the flag again, and the loop goes round until it stays clear or the limit is
 * reached.
 */
#include "platform/ui/view/LayoutEngine.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/view/LayoutConstraint.h"
#include "platform/ui/view/View.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Layout hooks that keep changing constraints must not hang the window.
constexpr int kMaximumPasses = 16;
constexpr const char* kUnsettledMessage = "Layout of a window did not settle after %d passes";
constexpr const char* kBrokenConstraintMessage =
    "Unable to simultaneously satisfy constraints. Will attempt to recover by breaking constraint %@";
// A held constant the solution misses by more than rounding is a broken constraint.
constexpr double kHeldConstantTolerance = 1.0e-6;

std::vector<std::weak_ptr<LayoutEngine>>& pendingEngines()
{
    static std::vector<std::weak_ptr<LayoutEngine>> engines;
    return engines;
}

// True while a turn is queued, so that requests from several windows share it.
bool& passScheduled()
{
    static bool scheduled = false;
    return scheduled;
}

} // namespace

LayoutEngine::LayoutEngine(View& root)
    : _root(&root)
{
    // The handler is one static function for all engines, so setting it again for each window
    // changes nothing.
    AnimationContext::setCommitHandler(&LayoutEngine::layoutPendingWindows);
}

LayoutEngine::~LayoutEngine() = default;

void LayoutEngine::add(LayoutConstraint& constraint)
{
    const auto place = [this](const layout::Constraint& form) {
        if (!_solver.hasConstraint(form)) {
            _solver.addConstraintBreakingConflict(form);
        }
    };
    // The relation alone can be met by moving its own variable, so a clash with other required
    // constraints shows up as a missed hold. Queuing the constraint has the next pass check for
    // that.
    if (constraint._movable) {
        place(constraint._movable->relation);
        place(constraint._movable->hold);
        _heldConstantsChanged.push_back(constraint.weak_from_this());
    } else {
        place(constraint._constraint);
    }
    setNeedsLayout();
}

void LayoutEngine::remove(LayoutConstraint& constraint)
{
    // A required constraint broken in a conflict is no longer in the solver.
    const auto take = [this](const layout::Constraint& form) {
        if (_solver.hasConstraint(form)) {
            _solver.removeConstraint(form);
        }
    };
    if (constraint._movable) {
        take(constraint._movable->relation);
        take(constraint._movable->hold);
    } else {
        take(constraint._constraint);
    }
    setNeedsLayout();
}

void LayoutEngine::constantChanged(LayoutConstraint& constraint)
{
    if (constraint._movable) {
        _heldConstantsChanged.push_back(constraint.weak_from_this());
    } else if (!_solver.hasConstraint(constraint._constraint)) {
        // A constraint broken in a conflict gets another chance with its new constant.
        _solver.addConstraintBreakingConflict(constraint._constraint);
    }
    setNeedsLayout();
}

void LayoutEngine::intrinsicSizeInvalidated(View& view)
{
    // Kept as a guarded widget pointer, since the widget may be destroyed before the pass reads
    // the list.
    _intrinsicInvalid.emplace_back(view.hostWidget());
    setNeedsLayout();
}

void LayoutEngine::setNeedsLayout()
{
    if (_needsLayout) {
        return;
    }
    _needsLayout = true;
    // The running loop sees the flag by itself, so nothing is queued.
    if (_inPass) {
        return;
    }
    pendingEngines().push_back(weak_from_this());
    if (!passScheduled()) {
        passScheduled() = true;
        dispatch::mainAsync([] {
            // Cleared before the layout runs, so that a request made during it can schedule
            // another turn.
            passScheduled() = false;
            layoutPendingWindows();
        });
    }
}

void LayoutEngine::layoutIfNeeded()
{
    if (_inPass || !_root) {
        return;
    }
    // Comes before the test of the flag, because a window resize is noticed only here: a new size
    // changes the root's constants, which sets the flag.
    updateRootSize();
    if (!_needsLayout) {
        return;
    }
    // A hook may let the window go; the engine stays until the pass is over.
    const auto self = shared_from_this();
    _inPass = true;
    int passes = 0;
    while (_needsLayout && _root && passes < kMaximumPasses) {
        ++passes;
        updateRootSize();
        updateIntrinsicSizes();
        // Cleared after the sizes are taken in, since their changes are part of this solve, and
        // before the hooks, whose changes need another pass. A hook that changes one constant in
        // the first pass leads to a second, and the loop ends there if nothing else changes.
        _needsLayout = false;
        _solver.updateVariables();
        logMissedConstants();
        // Collected in full before any hook runs, as hooks may add or delete widgets; the pointers
        // of deleted ones turn null and are skipped.
        std::vector<QPointer<QWidget>> toLayOut;
        applyFrames(*_root->hostWidget(), toLayOut);
        for (const QPointer<QWidget>& widget : toLayOut) {
            if (View* view = widget ? View::existing(widget) : nullptr) {
                view->_needsLayout = false;
                view->layoutSubviews();
            }
        }
    }
    _inPass = false;
    if (_needsLayout) {
        Log::write(QString::fromLatin1(kUnsettledMessage), passes);
        // Left set, the flag would make setNeedsLayout() return early, and the window would not be
        // queued again.
        _needsLayout = false;
    }
}

void LayoutEngine::layoutPendingWindows()
{
    // Taken out as a whole, so engines queued while these are laid out go to a fresh list. One
    // already laid out directly has its flag clear and returns early.
    const std::vector<std::weak_ptr<LayoutEngine>> engines = std::move(pendingEngines());
    pendingEngines().clear();
    for (const auto& weak : engines) {
        if (const auto engine = weak.lock()) {
            engine->layoutIfNeeded();
        }
    }
}

void LayoutEngine::updateRootSize()
{
    const auto& placement = _root->_placement;
    if (!placement[View::WidthVariable]) {
        return;
    }
    const QSize size = _root->hostWidget()->size();
    // An unchanged size ends at the equality test in setConstant() and asks for no pass.
    placement[View::WidthVariable]->setConstant(size.width());
    placement[View::HeightVariable]->setConstant(size.height());
}

void LayoutEngine::updateIntrinsicSizes()
{
    const std::vector<QPointer<QWidget>> widgets = std::move(_intrinsicInvalid);
    _intrinsicInvalid.clear();
    for (const QPointer<QWidget>& widget : widgets) {
        View* view = widget ? View::existing(widget) : nullptr;
        // The view may have been updated or have left this engine since it was queued.
        if (view && view->_intrinsicInvalid && view->isJoined(*this)) {
            view->updateIntrinsicConstraints();
        }
    }
}

void LayoutEngine::logMissedConstants()
{
    // Runs after the solver has written its variables, since it compares their values with the
    // constants asked for.
    const std::vector<std::weak_ptr<LayoutConstraint>> constraints = std::move(_heldConstantsChanged);
    _heldConstantsChanged.clear();
    for (const auto& weak : constraints) {
        const auto constraint = weak.lock();
        if (!constraint || !constraint->_movable) {
            continue;
        }
        const double constant = constraint->constant();
        const double held = constraint->_movable->constant.value();
        // The tolerance grows with the constant: 500 may be missed by 0.0005, while constants up
        // to 1 in size get 0.000001.
        if (std::abs(held - constant) > kHeldConstantTolerance * std::max(1.0, std::abs(constant))) {
            Log::write(QString::fromLatin1(kBrokenConstraintMessage),
                       QString::fromStdString(constraint->description()));
        }
    }
}

void LayoutEngine::applyFrames(QWidget& widget, std::vector<QPointer<QWidget>>& toLayOut)
{
    if (View* view = View::existing(&widget)) {
        // The root is left out because its size is an input from the window, not a result.
        if (view != _root && !view->_placedByFrame && view->isJoined(*this)) {
            view->applyLayoutFrame(view->solvedFrame());
        }
        if (view->_needsLayout) {
            toLayOut.emplace_back(&widget);
        }
    }
    for (QObject* child : widget.children()) {
        // Child windows such as dialogs are skipped with all they contain. Widgets without a view
        // are still walked through, as views may sit below them, and parents are listed before
        // their children.
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) {
            applyFrames(*static_cast<QWidget*>(child), toLayOut);
        }
    }
}

} // namespace platform::ui
