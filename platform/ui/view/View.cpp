/*
 * Gives a QWidget a node that holds its frame, constraints, alpha, translation, decoration and
 * shadow. Nodes are found through a registry keyed by widget, and an event filter feeds the
 * widget's events back to them. A model value such as the frame changes at once, while its
 * presentation counterpart may be animated and is what reaches the widget. Constraints are solved
 * by a LayoutEngine that the window's node owns; views join it with their placement and content
 * size constraints and leave it when their parent changes.
 */
#include "platform/ui/view/View.h"

#include "platform/core/Log.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/layout/Solver.h"
#include "platform/ui/layout/Strength.h"
#include "platform/ui/view/LayerEffect.h"
#include "platform/ui/view/LayoutEngine.h"
#include "platform/ui/view/ShadowWidget.h"
#include "platform/ui/view/ViewAnimator.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace platform::ui {

namespace {

// Hugging is weaker than compression resistance, so by default a view is stretched past its
// content more readily than it is squeezed below it.
constexpr double kDefaultHuggingPriority = layout::Strength::defaultLow;
constexpr double kDefaultCompressionResistancePriority = layout::Strength::defaultHigh;
// Solutions that differ by rounding only are the same frame.
constexpr double kFrameTolerance = 1.0e-6;

constexpr const char* kSubviewCycleMessage = "Cannot add a view to itself or to one of its own subviews";

// The map is built on first use, so it does not depend on the order of static initialization. Its
// pointers do not own: a view enters itself in its constructor and takes itself out in its
// destructor.
std::unordered_map<const QWidget*, View*>& registry()
{
    static std::unordered_map<const QWidget*, View*> views;
    return views;
}

std::size_t orientationIndex(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? 0 : 1;
}

bool nearlyEqual(double left, double right)
{
    return std::abs(left - right) <= kFrameTolerance;
}

bool nearlyEqual(const QSizeF& left, const QSizeF& right)
{
    return nearlyEqual(left.width(), right.width()) && nearlyEqual(left.height(), right.height());
}

bool nearlyEqual(const QRectF& left, const QRectF& right)
{
    return nearlyEqual(left.x(), right.x()) && nearlyEqual(left.y(), right.y()) &&
           nearlyEqual(left.size(), right.size());
}

// Edges are rounded, not the size, so that views sharing an edge in the
// model share it on screen too.
QRect pixelGeometry(const QRectF& frame)
{
    // A frame at x 10.4 with width 20.3 ends at 30.7, so it covers pixels 10 to 31 and a neighbour
    // starting at 30.7 begins at 31. Rounding the width to 20 instead would leave a gap of one
    // pixel.
    const int left = static_cast<int>(std::lround(frame.left()));
    const int top = static_cast<int>(std::lround(frame.top()));
    const int right = static_cast<int>(std::lround(frame.left() + frame.width()));
    const int bottom = static_cast<int>(std::lround(frame.top() + frame.height()));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

double interpolate(double from, double to, double progress)
{
    // The end returns the target itself, so no rounding error stays in the final value, and
    // progress above 1 does not overshoot.
    return progress >= 1 ? to : from + (to - from) * progress;
}

QPointF interpolate(const QPointF& from, const QPointF& to, double progress)
{
    return {interpolate(from.x(), to.x(), progress), interpolate(from.y(), to.y(), progress)};
}

QRectF interpolate(const QRectF& from, const QRectF& to, double progress)
{
    return {interpolate(from.topLeft(), to.topLeft(), progress),
            QSizeF(interpolate(from.width(), to.width(), progress), interpolate(from.height(), to.height(), progress))};
}

// A child that was never shown is hidden too; the attribute tells it apart from one on which hide
// was called.
bool isExplicitlyHidden(const QWidget& widget)
{
    return widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Yields names such as QLabel#title, or the class name with the widget's address when it has no
// object name, so that unnamed widgets of one class stay distinct.
std::string variablePrefix(const QWidget& widget)
{
    std::ostringstream prefix;
    prefix << widget.metaObject()->className();
    if (widget.objectName().isEmpty()) {
        prefix << '@' << static_cast<const void*>(&widget);
    } else {
        prefix << '#' << widget.objectName().toStdString();
    }
    return prefix.str();
}

// Every widget below the given one, in its own window.
template <typename Visit> void forEachDescendant(QWidget& widget, const Visit& visit)
{
    // Parents are visited before their children. The walk runs over the live child list, so the
    // visitor must not add, remove or restack widgets.
    for (QObject* child : widget.children()) {
        if (child->isWidgetType()) {
            auto* childWidget = static_cast<QWidget*>(child);
            if (!childWidget->isWindow()) {
                visit(*childWidget);
                forEachDescendant(*childWidget, visit);
            }
        }
    }
}

} // namespace

// Routes the widget's events to its node; painting returns whether the
// widget's own painting has already run.
class View::EventFilter : public QObject {
public:
    explicit EventFilter(View& view)
        : _view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != _view._widget) {
            return false;
        }
        // Painting alone may consume the event; after the other cases the widget still handles it
        // as usual.
        switch (event->type()) {
        case QEvent::Paint:
            return _view.paint(static_cast<QPaintEvent*>(event));
        case QEvent::Move:
        case QEvent::Resize:
            _view.geometryChangedByToolkit();
            break;
        case QEvent::ParentChange:
            _view.parentChanged();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            _view.visibilityChanged();
            break;
        // The widget was raised or lowered among its siblings, and its shadow has to move along
        // with it.
        case QEvent::ZOrderChange:
            _view.restackShadow();
            break;
        // Qt posts this to the parent of a widget whose size hint changed, without saying which
        // child it was, so the content size of each subview is measured again.
        case QEvent::LayoutRequest:
            _view.childSizeHintsChanged();
            break;
        case QEvent::Show:
            // Solving here gives the first paint of the window its final frames.
            if (_view._widget->isWindow()) {
                _view.layoutSubtreeIfNeeded();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    View& _view;
};

// Holds the node of a widget that does not carry one as a base, as a child
// object, so that it goes with the widget.
class View::Owner : public QObject {
public:
    // A widget deletes its children in its own destructor, so the view is destroyed while the
    // QWidget that its destructor works on still exists.
    explicit Owner(QWidget& widget)
        : QObject(&widget)
        , _view(std::make_unique<View>(&widget))
    {
    }

    View& view() const { return *_view; }

private:
    std::unique_ptr<View> _view;
};

// Creates the node on demand. The View constructor registers itself, so a second call for the same
// widget returns the same node; use existing to look one up without creating it.
View& View::of(QWidget& widget)
{
    if (View* view = existing(&widget)) {
        return *view;
    }
    return (new Owner(widget))->view();
}

View* View::existing(const QWidget* widget)
{
    const auto& views = registry();
    const auto found = views.find(widget);
    return found == views.end() ? nullptr : found->second;
}

// The frame starts as the widget's current geometry, so wrapping a widget does not move it. The
// handle is a shared slot holding this pointer; the destructor clears it, which lets holders of
// the slot see that the view is gone.
View::View(QWidget* widget)
    : _widget(widget)
    , _handle(std::make_shared<View*>(this))
    , _filter(std::make_unique<EventFilter>(*this))
    , _frame(widget->geometry())
    , _presentationFrame(_frame)
    , _appliedGeometry(widget->geometry())
    , _hugging{kDefaultHuggingPriority, kDefaultHuggingPriority}
    , _compressionResistance{kDefaultCompressionResistancePriority, kDefaultCompressionResistancePriority}
{
    registry()[widget] = this;
    widget->installEventFilter(_filter.get());
}

View::~View()
{
    // The window's layout goes first, so that nothing is taken out of it one constraint at a time.
    if (_ownedEngine) {
        _ownedEngine->rootDestroyed();
        _ownedEngine.reset();
    }
    // Animation steps capture this view's pointer, so they have to end before its members do.
    Animator::shared().cancelAll(this);
    registry().erase(_widget);
    _widget->removeEventFilter(_filter.get());
    // The loop walks a local list, because a detach during it would otherwise erase from the
    // vector being walked. The list also keeps the constraints alive until the loop is done.
    const std::vector<ConstraintPtr> constraints = std::move(_constraints);
    _constraints.clear();
    for (const ConstraintPtr& constraint : constraints) {
        constraint->forgetView(*this);
    }
    *_handle = nullptr;
    // The shadow is a sibling of the widget, not a child, so it would outlive the widget if it
    // were not deleted here.
    delete _shadowWidget.data();
}

// Unlike subviews, which lists only children that already have a node, this creates the parent's
// node if there is none. A window has no superview, even if its widget has a parent.
View* View::superview() const
{
    QWidget* parent = _widget->isWindow() ? nullptr : _widget->parentWidget();
    return parent ? &View::of(*parent) : nullptr;
}

// Qt keeps child widgets in stacking order, so the result runs from bottom to top; addSubview and
// restackSubviews rely on that.
std::vector<View*> View::subviews() const
{
    std::vector<View*> views;
    for (QObject* child : _widget->children()) {
        if (child->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(child);
            if (View* view = existing(widget); view && !widget->isWindow()) {
                views.push_back(view);
            }
        }
    }
    return views;
}

bool View::isDescendantOf(const View& view) const
{
    // A view counts as its own descendant, so addSubview can refuse a view itself and its
    // ancestors with one test.
    return &view == this || view._widget->isAncestorOf(_widget);
}

void View::addSubview(View& view)
{
    addSubview(view, SubviewPosition::Above, nullptr);
}

void View::addSubview(View& view, SubviewPosition position, View* relativeTo)
{
    QWidget* child = view._widget;
    if (isDescendantOf(view)) {
        Log::write(QString::fromLatin1(kSubviewCycleMessage));
        return;
    }
    if (child->isWindow() || child->parentWidget() != _widget) {
        child->setParent(_widget);
    }
    // A reference view that is missing, is the added view itself or lies under another parent is
    // ignored; the view then goes to the very bottom or top.
    const bool besideSibling = relativeTo && relativeTo != &view && relativeTo->_widget->parentWidget() == _widget &&
                               !relativeTo->_widget->isWindow();
    if (!besideSibling) {
        position == SubviewPosition::Below ? child->lower() : child->raise();
    } else if (position == SubviewPosition::Below) {
        child->stackUnder(relativeTo->_widget);
    } else {
        // Qt can only stack a widget under another, so the child goes to the top first and then
        // under whatever follows the reference. Adding X above A among A, B, C gives A, B, C, X
        // and then A, X, B, C. If the reference was topmost, X itself follows it and is already in
        // place.
        child->raise();
        const std::vector<View*> siblings = subviews();
        const auto sibling = std::find(siblings.begin(), siblings.end(), relativeTo);
        const auto above = sibling == siblings.end() ? sibling : std::next(sibling);
        if (above != siblings.end() && *above != &view) {
            child->stackUnder((*above)->_widget);
        }
    }
    // Qt hides a widget when it is reparented, so it is shown again unless it was hidden on
    // purpose.
    if (!isExplicitlyHidden(*child)) {
        child->show();
    }
    // Z positions outrank the requested position, which therefore decides only among subviews of
    // equal z position.
    restackSubviews();
}

// The widget becomes a hidden window without a parent that would delete it, so its lifetime is now
// up to the caller. The layout follows through the ParentChange event.
void View::removeFromSuperview()
{
    if (!_widget->isWindow()) {
        _widget->setParent(nullptr);
    }
}

// For a window only the size of the frame is used and its position on screen stays. For other
// views a mere move updates the placement but does not mark the view as needing layout.
void View::setFrame(const QRectF& frame)
{
    if (_widget->isWindow()) {
        _widget->resize(pixelGeometry(frame).size());
        // Qt holds back the resize event of a hidden window until it is shown; this call takes up
        // the new size at once.
        geometryChangedByToolkit();
        return;
    }
    if (changeFrame(frame)) {
        setNeedsLayout();
    }
    updatePlacementConstants();
}

// Scrolls the content: subviews keep their frames and only their widgets move. With an origin of
// (0, 30), a subview whose frame has y 50 appears at y 20.
void View::setBoundsOrigin(const QPointF& origin)
{
    if (origin == _boundsOrigin) {
        return;
    }
    _boundsOrigin = origin;
    for (View* view : subviews()) {
        view->applyGeometry();
    }
}

// The translation moves the widget on screen only; neither the frame nor the constraints know of
// it.
void View::setTranslation(const QPointF& translation)
{
    _translation = translation;
    if (AnimationContext::animatesChanges()) {
        // Starts from what is on screen, not from the old model value, so a change in the middle
        // of an animation does not make the view jump.
        const QPointF from = _presentationTranslation;
        Animator::shared().animate(this, TranslationProperty, [this, from, translation](double progress) {
            setPresentationTranslation(interpolate(from, translation, progress));
        });
    } else {
        // Cancelled before the value is set, so that a running animation cannot write over it in a
        // later step.
        Animator::shared().cancel(this, TranslationProperty);
        setPresentationTranslation(translation);
    }
}

void View::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    _alpha = alpha;
    if (AnimationContext::animatesChanges()) {
        const double from = _presentationAlpha;
        Animator::shared().animate(this, AlphaProperty, [this, from, alpha](double progress) {
            setPresentationAlpha(interpolate(from, alpha, progress));
        });
    } else {
        Animator::shared().cancel(this, AlphaProperty);
        setPresentationAlpha(alpha);
    }
}

ViewAnimator View::animator()
{
    return ViewAnimator(*this);
}

void View::setZPosition(double zPosition)
{
    if (zPosition == _zPosition) {
        return;
    }
    _zPosition = zPosition;
    if (View* parent = superview()) {
        parent->restackSubviews();
    }
}

void View::setBackgroundColor(const QColor& color)
{
    _backgroundColor = color;
    _widget->update();
}

void View::setBorderColor(const QColor& color)
{
    _borderColor = color;
    _widget->update();
}

void View::setBorderWidth(double width)
{
    _borderWidth = std::max(0.0, width);
    _widget->update();
}

void View::setCornerRadius(double radius)
{
    // The radius shapes the clip, the shadow and the painted background and border, so all three
    // are refreshed.
    _cornerRadius = std::max(0.0, radius);
    updateEffect();
    updateShadow();
    _widget->update();
}

void View::setMasksToBounds(bool masks)
{
    _masksToBounds = masks;
    updateEffect();
}

// Passing no shadow deletes the shadow widget. A newly created one starts on top of its siblings,
// so restacking has to come after the update.
void View::setShadow(const std::optional<Shadow>& shadow)
{
    _shadow = shadow;
    updateShadow();
    restackShadow();
}

// Ties this attribute to the same attribute of the other view, as own = other * multiplier +
// constant, and activates the constraint at once.
ConstraintPtr View::pin(Attribute attribute, View& other, double constant, double multiplier)
{
    auto constraint =
        LayoutConstraint::make(*this, attribute, layout::Relation::Equal, &other, attribute, multiplier, constant);
    constraint->setActive(true);
    return constraint;
}

ConstraintPtr View::pinWidth(double width)
{
    // The comparison operator of an anchor builds a constraint; it does not compare.
    auto constraint = widthAnchor() == width;
    constraint->setActive(true);
    return constraint;
}

ConstraintPtr View::pinHeight(double height)
{
    auto constraint = heightAnchor() == height;
    constraint->setActive(true);
    return constraint;
}

SizeConstraints View::pinSize(const QSizeF& size)
{
    return {pinWidth(size.width()), pinHeight(size.height())};
}

// Bottom and trailing constants are negated so that positive insets point inwards. With 8 at top
// and bottom of a view 100 high, this view runs from 8 to 92 and is 84 high.
EdgeConstraints View::pinEdges(View& other, const QMarginsF& insets)
{
    return {pin(Attribute::Top, other, insets.top()), pin(Attribute::Leading, other, insets.left()),
            pin(Attribute::Bottom, other, -insets.bottom()), pin(Attribute::Trailing, other, -insets.right())};
}

CenterConstraints View::center(View& other, const QPointF& offset)
{
    return {pin(Attribute::CenterX, other, offset.x()), pin(Attribute::CenterY, other, offset.y())};
}

// A joined view swaps its constraints here: frame constraints go in or out, and the content size
// constraints are marked for an update that drops or rebuilds them. A view without an engine only
// stores the flag, which join reads later.
void View::setPlacedByFrame(bool placedByFrame)
{
    if (placedByFrame == _placedByFrame) {
        return;
    }
    _placedByFrame = placedByFrame;
    if (const auto engine = _engine.lock(); engine && !_widget->isWindow()) {
        installPlacement();
        _intrinsicInvalid = true;
        engine->intrinsicSizeInvalidated(*this);
    }
}

// Qt reports a negative hint for a widget without a preferred size; each axis is treated on its
// own.
QSizeF View::intrinsicContentSize() const
{
    const QSize hint = _widget->sizeHint();
    return {hint.width() >= 0 ? static_cast<double>(hint.width()) : noIntrinsicMetric,
            hint.height() >= 0 ? static_cast<double>(hint.height()) : noIntrinsicMetric};
}

void View::invalidateIntrinsicContentSize()
{
    _intrinsicInvalid = true;
    if (const auto engine = _engine.lock()) {
        engine->intrinsicSizeInvalidated(*this);
    }
}

double View::contentHuggingPriority(Qt::Orientation orientation) const
{
    return _hugging[orientationIndex(orientation)];
}

void View::setContentHuggingPriority(double priority, Qt::Orientation orientation)
{
    _hugging[orientationIndex(orientation)] = layout::Strength::clip(priority);
    invalidateIntrinsicContentSize();
}

double View::contentCompressionResistancePriority(Qt::Orientation orientation) const
{
    return _compressionResistance[orientationIndex(orientation)];
}

void View::setContentCompressionResistancePriority(double priority, Qt::Orientation orientation)
{
    _compressionResistance[orientationIndex(orientation)] = layout::Strength::clip(priority);
    invalidateIntrinsicContentSize();
}

// Finds the smallest size that the content and the constraints within this subtree allow, using a
// separate solver that is dropped afterwards. The window's engine gets no new constraints from it.
QSizeF View::fittingSize()
{
    std::vector<View*> subtree{this};
    forEachDescendant(*_widget, [&](QWidget& widget) {
        if (View* view = existing(&widget)) {
            subtree.push_back(view);
        }
    });
    const std::unordered_set<const View*> members(subtree.begin(), subtree.end());
    // A constraint without a second view has a null item, which counts as inside. One that reaches
    // a view outside the subtree is left out, since nothing here would determine that view's
    // variables.
    const auto inside = [&](const View* view) { return !view || members.count(view) > 0; };

    layout::Solver solver;
    const auto add = [&](const layout::Constraint& constraint) {
        // A constraint held by two views of the subtree is met twice but must be added once.
        if (!solver.hasConstraint(constraint)) {
            solver.addConstraintBreakingConflict(constraint);
        }
    };
    const auto addContentSize = [&](View& view) {
        const QSizeF size = view.intrinsicContentSize();
        const auto& v = view.variables();
        const std::pair<double, const layout::Variable&> dimensions[] = {{size.width(), v[WidthVariable]},
                                                                         {size.height(), v[HeightVariable]}};
        // Content 80 wide gives width <= 80 at the hugging priority and width >= 80 at the
        // compression resistance priority, so growing and shrinking are resisted separately. A
        // negative metric adds nothing for that axis.
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const auto& [metric, variable] = dimensions[axis];
            if (metric >= 0) {
                add((variable <= metric) | view._hugging[axis]);
                add((variable >= metric) | view._compressionResistance[axis]);
            }
        }
    };
    for (View* view : subtree) {
        for (const ConstraintPtr& constraint : view->_constraints) {
            // Internal constraints are skipped because they fix views to their current frames and
            // content size, which this method states anew for its own solver.
            if (constraint->_active && !constraint->_internal && inside(constraint->firstItem()) &&
                inside(constraint->secondItem())) {
                add(constraint->_constraint);
            }
        }
        const auto& v = view->variables();
        // A subview placed by its frame keeps that frame relative to its parent. This view itself
        // is exempt, since its size is what is being asked for.
        if (view != this && view->_placedByFrame) {
            if (View* parentView = existing(view->_widget->parentWidget())) {
                const auto& parent = parentView->variables();
                add(v[LeftVariable] == parent[LeftVariable] + view->_frame.x());
                add(v[TopVariable] == parent[TopVariable] + view->_frame.y());
            }
            add(v[WidthVariable] == view->_frame.width());
            add(v[HeightVariable] == view->_frame.height());
        } else {
            addContentSize(*view);
        }
    }
    const auto& own = variables();
    add(own[LeftVariable] == 0);
    add(own[TopVariable] == 0);
    // Without this pull nothing would hold the size down where constraints only set a lower bound:
    // a required width >= 80 now comes out as 80.
    add((own[WidthVariable] == 0) | layout::Strength::fittingSizeCompression);
    add((own[HeightVariable] == 0) | layout::Strength::fittingSizeCompression);

    // The variables are shared with the window's layout: keep its solution.
    std::vector<std::pair<layout::Variable, double>> saved;
    for (View* view : subtree) {
        for (const layout::Variable& variable : view->variables()) {
            saved.emplace_back(variable, variable.value());
        }
    }
    solver.updateVariables();
    // Must be read before the loop below puts the old values back.
    const QSizeF size(std::max(0.0, own[WidthVariable].value()), std::max(0.0, own[HeightVariable].value()));
    // Restoring goes through copies of the variables, which works because a copy shares its value
    // with the original.
    for (auto& [variable, value] : saved) {
        variable.setValue(value);
    }
    return size;
}

void View::setNeedsLayout()
{
    _needsLayout = true;
    windowEngine()->setNeedsLayout();
}

// Runs the pass of the whole window, not just of the views below this one.
void View::layoutSubtreeIfNeeded()
{
    windowEngine()->layoutIfNeeded();
}

void View::layoutSubviews() {}

// Reduces each attribute to the four variables: left 10 and width 40 give a right edge of 50 and a
// horizontal center of 30. The text direction is read when the expression is built, so an
// expression made earlier does not follow a later change of direction.
layout::Expression View::expression(Attribute attribute)
{
    const auto& v = variables();
    const bool rightToLeft = _widget->isRightToLeft();
    const layout::Expression left = v[LeftVariable];
    const layout::Expression right = v[LeftVariable] + v[WidthVariable];
    switch (attribute) {
    case Attribute::Left:
        return left;
    case Attribute::Right:
        return right;
    case Attribute::Leading:
        return rightToLeft ? right : left;
    case Attribute::Trailing:
        return rightToLeft ? left : right;
    case Attribute::Top:
        return v[TopVariable];
    case Attribute::Bottom:
        return v[TopVariable] + v[HeightVariable];
    case Attribute::Width:
        return v[WidthVariable];
    case Attribute::Height:
        return v[HeightVariable];
    case Attribute::CenterX:
        return v[LeftVariable] + 0.5 * v[WidthVariable];
    case Attribute::CenterY:
        break;
    }
    return v[TopVariable] + 0.5 * v[HeightVariable];
}

// Created on first use and named after the widget as it is at that moment. The order left, top,
// width, height has to match the index constants used throughout.
const std::array<layout::Variable, 4>& View::variables()
{
    if (!_variables) {
        const std::string prefix = variablePrefix(*_widget);
        _variables.emplace(std::array{layout::Variable(prefix + ".left"), layout::Variable(prefix + ".top"),
                                      layout::Variable(prefix + ".width"), layout::Variable(prefix + ".height")});
        (*_variables)[LeftVariable].setValue(_frame.x());
        (*_variables)[TopVariable].setValue(_frame.y());
        (*_variables)[WidthVariable].setValue(_frame.width());
        (*_variables)[HeightVariable].setValue(_frame.height());
    }
    return *_variables;
}

void View::attach(const ConstraintPtr& constraint)
{
    _constraints.push_back(constraint);
}

void View::detach(const LayoutConstraint& constraint)
{
    // This may release the last pointer to the constraint, so the caller must hold one of its own
    // to use it afterwards.
    std::erase_if(_constraints, [&](const ConstraintPtr& held) { return held.get() == &constraint; });
}

// The engine is looked up from the current window on each call, so a view moved elsewhere gets the
// engine of its new window. A widget without a parent is its own window.
std::shared_ptr<LayoutEngine> View::windowEngine()
{
    View& root = View::of(*_widget->window());
    if (!root._ownedEngine) {
        root._ownedEngine = std::make_shared<LayoutEngine>(root);
    }
    return root._ownedEngine;
}

// Ancestors join before this view's placement is installed, because that placement refers to the
// parent's variables. Joining the same engine again returns early, which also stops the climb at
// the first ancestor that has joined.
void View::join(const std::shared_ptr<LayoutEngine>& engine)
{
    if (_engine.lock() == engine) {
        return;
    }
    leave();
    _engine = engine;
    if (View* parent = superview()) {
        parent->join(engine);
    }
    installPlacement();
    _intrinsicInvalid = true;
    engine->intrinsicSizeInvalidated(*this);
}

void View::leave()
{
    removePlacement();
    removeIntrinsicConstraints();
    // Reset last, so that the constraints above are taken out while the view still refers to the
    // engine they are in.
    _engine.reset();
}

bool View::isJoined(const LayoutEngine& engine) const
{
    return _engine.lock().get() == &engine;
}

// Chooses one of three placements: a window is fixed at its size, a view placed by its frame gets
// that frame as constraints, and any other view gets none, since its own constraints place it.
void View::installPlacement()
{
    removePlacement();
    const auto own = [this](ConstraintPtr constraint) {
        // The mark makes fittingSize and parentChanged pass over the constraint.
        constraint->_internal = true;
        constraint->setEngaged(true);
        return constraint;
    };
    if (_widget->isWindow()) {
        // The origin is (0, 0) wherever the window is on screen, because layout coordinates count
        // from the window's corner.
        const QSize size = _widget->size();
        _placement = {
            own(LayoutConstraint::make(*this, Attribute::Left, layout::Relation::Equal, nullptr, Attribute::Left, 1,
                                       0)),
            own(LayoutConstraint::make(*this, Attribute::Top, layout::Relation::Equal, nullptr, Attribute::Top, 1, 0)),
            own(widthAnchor() == size.width()), own(heightAnchor() == size.height())};
    } else if (_placedByFrame) {
        // A widget that is not a window has a parent, so superview is not null here. The frame is
        // relative to it: with the parent's left at 100 and a frame x of 20, the left variable
        // becomes 120, and solvedFrame subtracts the 100 again.
        View& parent = *superview();
        _placement = {own(LayoutConstraint::make(*this, Attribute::Left, layout::Relation::Equal, &parent,
                                                 Attribute::Left, 1, _frame.x())),
                      own(LayoutConstraint::make(*this, Attribute::Top, layout::Relation::Equal, &parent,
                                                 Attribute::Top, 1, _frame.y())),
                      own(widthAnchor() == _frame.width()), own(heightAnchor() == _frame.height())};
    }
}

void View::removePlacement()
{
    for (ConstraintPtr& constraint : _placement) {
        if (constraint) {
            constraint->setEngaged(false);
            constraint.reset();
        }
    }
}

void View::updatePlacementConstants()
{
    // The four placement constraints are installed and removed together, so the first slot tells
    // whether they exist. Without them, as in a view placed by constraints, there is nothing to
    // update.
    if (!_placement[LeftVariable] || _widget->isWindow()) {
        return;
    }
    _placement[LeftVariable]->setConstant(_frame.x());
    _placement[TopVariable]->setConstant(_frame.y());
    _placement[WidthVariable]->setConstant(_frame.width());
    _placement[HeightVariable]->setConstant(_frame.height());
}

// Brings the content size constraints in line with the current metrics and priorities. Windows and
// views placed by their frame have a fixed size already, so theirs are removed.
void View::updateIntrinsicConstraints()
{
    _intrinsicInvalid = false;
    if (_widget->isWindow() || _placedByFrame) {
        removeIntrinsicConstraints();
        return;
    }
    const QSizeF size = intrinsicContentSize();
    const double metrics[] = {size.width(), size.height()};
    const Attribute dimensions[] = {Attribute::Width, Attribute::Height};
    for (std::size_t axis = 0; axis < 2; ++axis) {
        const std::pair<layout::Relation, double> kinds[] = {
            {layout::Relation::LessOrEqual, _hugging[axis]},
            {layout::Relation::GreaterOrEqual, _compressionResistance[axis]}};
        for (std::size_t kind = 0; kind < 2; ++kind) {
            // The slots are width at most, width at least, height at most and height at least; the
            // lower bound of the height, axis 1 and kind 1, is slot 3.
            ConstraintPtr& constraint = _intrinsic[2 * axis + kind];
            const auto& [relation, priority] = kinds[kind];
            if (metrics[axis] < 0) {
                if (constraint) {
                    constraint->setEngaged(false);
                    constraint.reset();
                }
            } else if (constraint && constraint->priority() == priority) {
                // With an unchanged priority only the constant is edited; a changed priority takes
                // a new constraint in place of the old one.
                constraint->setConstant(metrics[axis]);
            } else {
                if (constraint) {
                    constraint->setEngaged(false);
                }
                constraint = LayoutConstraint::make(*this, dimensions[axis], relation, nullptr, dimensions[axis], 1,
                                                    metrics[axis]);
                constraint->_internal = true;
                constraint->setPriority(priority);
                constraint->setEngaged(true);
            }
        }
    }
}

void View::removeIntrinsicConstraints()
{
    for (ConstraintPtr& constraint : _intrinsic) {
        if (constraint) {
            constraint->setEngaged(false);
            constraint.reset();
        }
    }
}

// Takes over a frame found by the layout. An equal frame is still applied, which puts back a
// widget that the toolkit moved, unless a running animation is in charge of the geometry.
void View::applyLayoutFrame(const QRectF& frame)
{
    if (nearlyEqual(frame, _frame)) {
        if (!Animator::shared().isAnimating(this, FrameProperty)) {
            applyGeometry();
        }
        return;
    }
    if (changeFrame(frame)) {
        // Sets only the flag, since setNeedsLayout would also ask the engine for another pass.
        _needsLayout = true;
    }
}

// The variables count from the window's corner while a frame counts from the parent, hence the
// subtraction. Slightly negative solved sizes become 0.
QRectF View::solvedFrame()
{
    const auto& v = variables();
    QPointF origin(v[LeftVariable].value(), v[TopVariable].value());
    if (const View* parent = existing(_widget->parentWidget()); parent && parent->_variables) {
        origin -= QPointF((*parent->_variables)[LeftVariable].value(), (*parent->_variables)[TopVariable].value());
    }
    return {origin, QSizeF(std::max(0.0, v[WidthVariable].value()), std::max(0.0, v[HeightVariable].value()))};
}

// Returns whether the size changed by more than the tolerance, which is what callers need to
// decide on a new layout. The comparison has to come before the old frame is overwritten.
bool View::changeFrame(const QRectF& frame)
{
    const bool resized = !nearlyEqual(frame.size(), _frame.size());
    _frame = frame;
    if (AnimationContext::animatesChanges()) {
        const QRectF from = _presentationFrame;
        Animator::shared().animate(this, FrameProperty, [this, from, frame](double progress) {
            setPresentationFrame(interpolate(from, frame, progress));
        });
    } else {
        Animator::shared().cancel(this, FrameProperty);
        setPresentationFrame(frame);
    }
    return resized;
}

void View::setPresentationFrame(const QRectF& frame)
{
    _presentationFrame = frame;
    applyGeometry();
}

void View::setPresentationAlpha(double alpha)
{
    _presentationAlpha = alpha;
    updateEffect();
    // The shadow is a separate widget that the view's graphics effect does not reach, so it needs
    // the alpha passed to it.
    updateShadow();
}

void View::setPresentationTranslation(const QPointF& translation)
{
    _presentationTranslation = translation;
    applyGeometry();
}

// Combines the animated frame and translation with the parent's bounds origin: x 50, a translation
// of 5 and an origin of 30 put the widget at x 25.
void View::applyGeometry()
{
    if (_widget->isWindow()) {
        return;
    }
    const QRect geometry = pixelGeometry(_presentationFrame.translated(_presentationTranslation - superviewShift()));
    // Recorded before the widget is moved, because setGeometry can deliver move and resize events
    // at once. geometryChangedByToolkit ignores a geometry equal to this one; otherwise it would
    // take the view's own change for one from outside.
    _appliedGeometry = geometry;
    if (_widget->geometry() != geometry) {
        _widget->setGeometry(geometry);
    }
    updateShadow();
}

QPointF View::superviewShift() const
{
    const View* parent = _widget->isWindow() ? nullptr : existing(_widget->parentWidget());
    return parent ? parent->_boundsOrigin : QPointF();
}

void View::updateEffect()
{
    // Square corners need no clip effect, as Qt already clips child widgets to their parent's
    // rectangle.
    const double clipRadius = _masksToBounds ? _cornerRadius : 0;
    if (_presentationAlpha >= 1 && clipRadius <= 0) {
        if (_widget->graphicsEffect()) {
            _widget->setGraphicsEffect(nullptr);
        }
        return;
    }
    // The cast gives null both for no effect and for one of another class. Setting a new effect
    // deletes the old one and makes the widget the owner.
    auto* effect = qobject_cast<LayerEffect*>(_widget->graphicsEffect());
    if (!effect) {
        effect = new LayerEffect;
        _widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(_presentationAlpha);
    effect->setClipRadius(clipRadius);
}

// Creates, moves or deletes the shadow widget to match the current state. A window has no sibling
// to carry a shadow, and an invalid or fully transparent color would paint nothing, so these cases
// delete it.
void View::updateShadow()
{
    QWidget* parent = _widget->isWindow() ? nullptr : _widget->parentWidget();
    if (!_shadow || !parent || !_shadow->color.isValid() || _shadow->color.alpha() == 0) {
        delete _shadowWidget.data();
        return;
    }
    if (!_shadowWidget) {
        _shadowWidget = new ShadowWidget(parent);
    } else if (_shadowWidget->parentWidget() != parent) {
        // Reparenting hides the shadow, and the visibility call at the end brings it back.
        _shadowWidget->setParent(parent);
    }
    _shadowWidget->setShadow(_widget->geometry(), _cornerRadius, *_shadow, _presentationAlpha);
    _shadowWidget->setVisible(!isExplicitlyHidden(*_widget));
}

void View::restackSubviews()
{
    std::vector<View*> views = subviews();
    const auto byZPosition = [](const View* left, const View* right) { return left->_zPosition < right->_zPosition; };
    if (!std::is_sorted(views.begin(), views.end(), byZPosition)) {
        // A stable sort keeps the present order of views with equal z positions.
        std::stable_sort(views.begin(), views.end(), byZPosition);
        // Starts at the second view from the top and puts each one under its upper neighbour: for
        // A, B, C, B goes under C and then A under B. Lists of fewer than two views count as
        // sorted, so the subtraction cannot wrap around.
        for (std::size_t i = views.size() - 1; i-- > 0;) {
            views[i]->_widget->stackUnder(views[i + 1]->_widget);
        }
    }
    // Bottom to top, so that each shadow ends right beneath its own view.
    for (View* view : views) {
        view->restackShadow();
    }
}

void View::restackShadow()
{
    // Stacking works among siblings only; after a change of parent the shadow may still be under
    // the old one until updateShadow moves it.
    if (_shadowWidget && _shadowWidget->parentWidget() == _widget->parentWidget()) {
        _shadowWidget->stackUnder(_widget);
    }
}

// Draws the background beneath the widget's own painting and the border above it. For a border the
// widget's event handler is called directly, which bypasses event filters and so does not come
// back here; returning true then keeps Qt from painting the widget a second time.
bool View::paint(QPaintEvent* event)
{
    const bool background = _backgroundColor.isValid() && _backgroundColor.alpha() > 0;
    const bool border = _borderWidth > 0 && _borderColor.isValid() && _borderColor.alpha() > 0;
    if (!background && !border) {
        return false;
    }
    const QRectF bounds(_widget->rect());
    if (background) {
        // This painter has to end with the block, since only one painter may be active on a widget
        // at a time.
        QPainter painter(_widget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_backgroundColor);
        painter.drawRoundedRect(bounds, _cornerRadius, _cornerRadius);
    }
    if (!border) {
        return false;
    }
    // The border lies over the widget's own painting, so that runs first.
    static_cast<QObject*>(_widget)->event(event);
    QPainter painter(_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_borderColor, _borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the path moves in by half the width to keep the stroke inside
    // the bounds. A border of 4 with a corner radius of 10 uses an inset of 2 and a radius of 8,
    // and its outer edge again has radius 10.
    const double inset = _borderWidth / 2;
    const double radius = std::max(0.0, _cornerRadius - inset);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    return true;
}

// Takes up a geometry that was set on the widget from outside, by Qt or by other code. A view
// placed by its frame adopts it as the new frame; one placed by constraints has its engine asked
// for a pass.
void View::geometryChangedByToolkit()
{
    const QRect geometry = _widget->geometry();
    if (_widget->isWindow()) {
        _frame = QRectF(geometry);
        _presentationFrame = _frame;
        _appliedGeometry = geometry;
        // The window's views follow its size before it paints again.
        if (_ownedEngine) {
            _ownedEngine->layoutIfNeeded();
        }
        return;
    }
    if (geometry == _appliedGeometry) {
        return;
    }
    // Compared before the applied geometry is overwritten in the next step.
    const bool resized = geometry.size() != _appliedGeometry.size();
    _appliedGeometry = geometry;
    if (_placedByFrame) {
        // An animation still running would pull the view back to its own path.
        Animator::shared().cancel(this, FrameProperty);
        // Reverses applyGeometry: a widget moved to x 25 with a translation of 5 and a parent
        // origin of 30 gets a frame x of 50.
        _frame = QRectF(geometry).translated(superviewShift() - _presentationTranslation);
        _presentationFrame = _frame;
        updatePlacementConstants();
        if (resized) {
            setNeedsLayout();
        }
    } else if (const auto engine = _engine.lock()) {
        // The constraints place the view: the next pass puts it back.
        engine->setNeedsLayout();
    }
    updateShadow();
}

void View::parentChanged()
{
    // A window that became a child view gives up its own engine, since its views now belong to the
    // layout of the new window.
    if (!_widget->isWindow() && _ownedEngine) {
        _ownedEngine->rootDestroyed();
        _ownedEngine.reset();
    }
    // The subtree leaves its old layout as a whole before any of it joins the
    // new one, so that no view is taken out again after it joined.
    std::vector<View*> subtree{this};
    forEachDescendant(*_widget, [&](QWidget& widget) {
        if (View* view = existing(&widget)) {
            subtree.push_back(view);
        }
    });
    for (View* view : subtree) {
        view->leave();
    }
    if (!superviewShift().isNull()) {
        applyGeometry();
    }
    for (View* view : subtree) {
        // Walks a copy, because reinstalling may attach or detach constraints and so change the
        // view's list.
        const std::vector<ConstraintPtr> constraints = view->_constraints;
        for (const ConstraintPtr& constraint : constraints) {
            if (!constraint->_internal) {
                constraint->reinstall();
            }
        }
    }
    updateShadow();
}

void View::visibilityChanged()
{
    if (_shadowWidget) {
        // Follows the widget's own hidden state, not whether it is visible on screen: when only
        // the parent is hidden, the shadow keeps its state and reappears together with it.
        _shadowWidget->setVisible(!isExplicitlyHidden(*_widget));
    }
}

void View::childSizeHintsChanged()
{
    for (View* view : subviews()) {
        view->invalidateIntrinsicContentSize();
    }
}

} // namespace platform::ui
