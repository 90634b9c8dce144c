#pragma once

#include "platform/ui/layout/Solver.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform::ui {

class LayoutConstraint;
class View;

// The constraint layout of one window: an incremental solver over the
// variables (left, top, width, height, in the window's coordinates) of the
// views that take part, holding the active constraints among them and the
// views' own placement and content-size constraints. A layout pass solves,
// writes the frames of the views placed by constraints (animated within an
// animation group) and runs the layoutSubviews() of views that need it, until
// nothing changes. Owned by the node of the window's root widget; views and
// constraints refer to it weakly. Main thread only.
class LayoutEngine : public std::enable_shared_from_this<LayoutEngine> {
public:
    explicit LayoutEngine(View& root);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // Null once the root view is gone or no longer leads a window.
    View* root() const { return _root; }

    void add(LayoutConstraint& constraint);
    void remove(LayoutConstraint& constraint);
    // Tells of a new constant, which the solver has already taken in.
    void constantChanged(LayoutConstraint& constraint);
    void intrinsicSizeInvalidated(View& view);

    bool needsLayout() const { return _needsLayout; }
    // Asks for a pass on a later turn of the main queue, or at the end of
    // the current animation group's changes.
    void setNeedsLayout();
    // Runs the pass now when anything changed; does nothing when called from
    // within a pass.
    void layoutIfNeeded();

    // Lays out every window that needs it.
    static void layoutPendingWindows();

private:
    void rootDestroyed() { _root = nullptr; }
    void updateRootSize();
    void updateIntrinsicSizes();
    // Logs the held constants the solution could not meet: their constraints are broken.
    void logMissedConstants();
    void applyFrames(QWidget& widget, std::vector<QPointer<QWidget>>& toLayOut);

    View* _root;
    layout::Solver _solver;
    bool _needsLayout = false;
    bool _inPass = false;
    std::vector<QPointer<QWidget>> _intrinsicInvalid;
    std::vector<std::weak_ptr<LayoutConstraint>> _heldConstantsChanged;

    friend class View;
};

} // namespace platform::ui
