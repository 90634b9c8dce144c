#pragma once

#include "platform/ui/layout/Variable.h"
#include "platform/ui/view/Anchor.h"
#include "platform/ui/view/LayoutConstraint.h"

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPaintEvent;
class QWidget;

namespace platform::ui {

class LayoutEngine;
class ShadowWidget;
class ViewAnimator;

// A drop shadow painted under a view, cast by its bounds rounded by its corner radius.
struct Shadow {
    // Its alpha is the shadow's opacity.
    QColor color;
    // In widget coordinates: a positive y moves the shadow down.
    QPointF offset;
    double blurRadius = 0;
};

enum class SubviewPosition { Above, Below };

// The constraints of the helpers, each active, for storing in the slots.
struct EdgeConstraints {
    ConstraintPtr top;
    ConstraintPtr leading;
    ConstraintPtr bottom;
    ConstraintPtr trailing;
};

struct CenterConstraints {
    ConstraintPtr centerX;
    ConstraintPtr centerY;
};

struct SizeConstraints {
    ConstraintPtr width;
    ConstraintPtr height;
};

// The view node under a toolkit widget: a model frame (in the superview's
// coordinates, y growing downwards) that the window's constraint layout or
// the code sets, alpha, a z position among the siblings, a translation, a
// painted layer style (background, border, corner radius, masking, shadow),
// accessibility flags, the eight stored constraint slots and the layout
// hooks. Within an animation group the model values change at
// once and the widget presents them animated (AnimationContext).
//
// Widget classes carry a node as a base (`class Card : public QWidget, public
// View`, constructed with View(this)); any other widget gets one on first use
// through View::of(). The node belongs to its widget and goes with it. It
// paints its style through an event filter on the widget, before the
// widget's own painting and, for the border, after it. Alpha below 1 and
// masking hold the widget's graphics effect (LayerEffect, removed again at
// alpha 1 without masking), so shadows are painted by a sibling widget right
// beneath the view. Qt clips children to their parent's rectangle whether or
// not the view masks to its bounds. Main thread only.
class View {
public:
    static constexpr double noIntrinsicMetric = -1;

    // The widget's node, made on first use; a node made this way is placed
    // by frame, following the widget's own geometry, until a constraint is
    // activated on it.
    static View& of(QWidget& widget);
    // The widget's node, or null when it has none.
    static View* existing(const QWidget* widget);

    // The node of a widget class that carries it as a base; the widget must
    // be constructed first (a base listed before View).
    explicit View(QWidget* widget);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    QWidget* hostWidget() const { return _widget; }

    // The view tree. A superview is the node of the parent widget (made on demand).
    View* superview() const;
    // Back to front, as drawn and hit.
    std::vector<View*> subviews() const;
    bool isDescendantOf(const View& view) const;
    // Makes the view's widget a child of this one, in front of its siblings,
    // and shows it unless it was hidden explicitly (the hidden flag is the
    // widget's own, QWidget::setHidden, never animated); a view that already
    // is a subview moves to the front.
    void addSubview(View& view);
    // The same, directly above or below the sibling, or above or below all
    // siblings when relativeTo is null.
    void addSubview(View& view, SubviewPosition position, View* relativeTo);
    // Takes the widget out of its parent; the caller owns it afterwards.
    // Its constraints with views outside its subtree stay active and take
    // part again once the views share a window.
    void removeFromSuperview();

    QRectF frame() const { return _frame; }
    // Sets the model frame; a view laid out by constraints keeps it until the next layout pass.
    // On a window's root view it resizes the window.
    void setFrame(const QRectF& frame);
    // The frame's size at the bounds origin.
    QRectF bounds() const { return {_boundsOrigin, _frame.size()}; }
    // The point of the view's own coordinates at its top left, (0, 0) unless
    // set: the subviews' widgets stand shifted by minus it, while their
    // frames and the window's layout stay as they are (a clip view scrolls
    // its document this way). Never animated.
    QPointF boundsOrigin() const { return _boundsOrigin; }
    void setBoundsOrigin(const QPointF& origin);
    // Where the widget stands now: the frame, on its way there while it animates.
    QRectF presentationFrame() const { return _presentationFrame; }

    // An offset of the presentation from the frame, which layout ignores.
    QPointF translation() const { return _translation; }
    void setTranslation(const QPointF& translation);
    QPointF presentationTranslation() const { return _presentationTranslation; }

    // From 0 to 1; values outside are clamped.
    double alpha() const { return _alpha; }
    void setAlpha(double alpha);
    double presentationAlpha() const { return _presentationAlpha; }
    // Changes that animate even outside a group (ViewAnimator).
    ViewAnimator animator();

    // Siblings are drawn and hit in the order of their z positions, those
    // with equal positions in their subview order. Never animated.
    double zPosition() const { return _zPosition; }
    void setZPosition(double zPosition);

    // An invalid colour paints nothing.
    QColor backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // The border lies inside the bounds and is drawn over the widget's own painting.
    QColor borderColor() const { return _borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return _borderWidth; }
    void setBorderWidth(double width);
    // Rounds the background, the border, the shadow and, when masking, the clip.
    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);
    // Clips the widget and its subviews to the rounded bounds.
    bool masksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    const std::optional<Shadow>& shadow() const { return _shadow; }
    void setShadow(const std::optional<Shadow>& shadow);

    // Flags for assistive technology, kept for the views that build on them.
    bool isAccessibilityElement() const { return _accessibilityElement; }
    void setAccessibilityElement(bool element) { _accessibilityElement = element; }
    bool isAccessibilityEnabled() const { return _accessibilityEnabled; }
    void setAccessibilityEnabled(bool enabled) { _accessibilityEnabled = enabled; }
    bool isAccessibilityHidden() const { return _accessibilityHidden; }
    void setAccessibilityHidden(bool hidden) { _accessibilityHidden = hidden; }

    // Anchors for constraints in the window's coordinates (Anchor.h);
    // leading and trailing follow the widget's layout direction when made.
    XAnchor leftAnchor() { return {*this, Attribute::Left}; }
    XAnchor rightAnchor() { return {*this, Attribute::Right}; }
    XAnchor leadingAnchor() { return {*this, Attribute::Leading}; }
    XAnchor trailingAnchor() { return {*this, Attribute::Trailing}; }
    XAnchor centerXAnchor() { return {*this, Attribute::CenterX}; }
    YAnchor topAnchor() { return {*this, Attribute::Top}; }
    YAnchor bottomAnchor() { return {*this, Attribute::Bottom}; }
    YAnchor centerYAnchor() { return {*this, Attribute::CenterY}; }
    DimensionAnchor widthAnchor() { return {*this, Attribute::Width}; }
    DimensionAnchor heightAnchor() { return {*this, Attribute::Height}; }

    // Helpers; each activates what it makes and hands it back.
    // `attribute == multiplier * other.attribute + constant`.
    ConstraintPtr pin(Attribute attribute, View& other, double constant = 0, double multiplier = 1);
    ConstraintPtr pinWidth(double width);
    ConstraintPtr pinHeight(double height);
    SizeConstraints pinSize(const QSizeF& size);
    // The edges inset from the other's: top and leading by the top and left
    // insets, bottom and trailing by the bottom and right ones.
    EdgeConstraints pinEdges(View& other, const QMarginsF& insets = {});
    CenterConstraints center(View& other, const QPointF& offset = {});

    // Constraints kept with the view so that the code that made them can
    // change them later. Storing neither activates nor deactivates anything;
    // a replaced constraint is released, not removed from the layout.
    ConstraintPtr widthConstraint() const { return _slots[WidthSlot]; }
    void setWidthConstraint(ConstraintPtr constraint) { _slots[WidthSlot] = std::move(constraint); }
    ConstraintPtr heightConstraint() const { return _slots[HeightSlot]; }
    void setHeightConstraint(ConstraintPtr constraint) { _slots[HeightSlot] = std::move(constraint); }
    ConstraintPtr topConstraint() const { return _slots[TopSlot]; }
    void setTopConstraint(ConstraintPtr constraint) { _slots[TopSlot] = std::move(constraint); }
    ConstraintPtr bottomConstraint() const { return _slots[BottomSlot]; }
    void setBottomConstraint(ConstraintPtr constraint) { _slots[BottomSlot] = std::move(constraint); }
    ConstraintPtr leadingConstraint() const { return _slots[LeadingSlot]; }
    void setLeadingConstraint(ConstraintPtr constraint) { _slots[LeadingSlot] = std::move(constraint); }
    ConstraintPtr trailingConstraint() const { return _slots[TrailingSlot]; }
    void setTrailingConstraint(ConstraintPtr constraint) { _slots[TrailingSlot] = std::move(constraint); }
    ConstraintPtr centerXConstraint() const { return _slots[CenterXSlot]; }
    void setCenterXConstraint(ConstraintPtr constraint) { _slots[CenterXSlot] = std::move(constraint); }
    ConstraintPtr centerYConstraint() const { return _slots[CenterYSlot]; }
    void setCenterYConstraint(ConstraintPtr constraint) { _slots[CenterYSlot] = std::move(constraint); }

    // Placed by frame, a view keeps the frame it is given and others may
    // constrain against it; otherwise its constraints place it. A window's
    // root view is always placed by its window.
    bool isPlacedByFrame() const { return _placedByFrame; }
    void setPlacedByFrame(bool placedByFrame);

    // The size the content asks for, per dimension noIntrinsicMetric for
    // none; by default the widget's size hint. Read in the layout pass after
    // invalidateIntrinsicContentSize(), and after a child widget's size hint
    // changes while its parent is shown.
    virtual QSizeF intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    // How strongly the view keeps from growing beyond its content size
    // (default 250) and from shrinking below it (default 750).
    double contentHuggingPriority(Qt::Orientation orientation) const;
    void setContentHuggingPriority(double priority, Qt::Orientation orientation);
    double contentCompressionResistancePriority(Qt::Orientation orientation) const;
    void setContentCompressionResistancePriority(double priority, Qt::Orientation orientation);
    // The smallest size the constraints within the view's subtree allow,
    // from its content sizes; the window's layout is left as it was.
    QSizeF fittingSize();

    bool needsLayout() const { return _needsLayout; }
    // The view's layoutSubviews() runs in the window's next layout pass.
    void setNeedsLayout();
    // Runs the layout pass of the view's window now if anything changed.
    void layoutSubtreeIfNeeded();

protected:
    // Runs in a layout pass, after the frames are written, for a view whose
    // size changed or that asked for it; it may change constraints, and the
    // pass then solves again.
    virtual void layoutSubviews();

private:
    class EventFilter;
    class Owner;

    enum Slot { WidthSlot, HeightSlot, TopSlot, BottomSlot, LeadingSlot, TrailingSlot, CenterXSlot, CenterYSlot };
    enum Variables { LeftVariable, TopVariable, WidthVariable, HeightVariable };
    enum Property { FrameProperty, AlphaProperty, TranslationProperty };

    // Layout, for constraints and the engine.
    layout::Expression expression(Attribute attribute);
    const std::array<layout::Variable, 4>& variables();
    void attach(const ConstraintPtr& constraint);
    void detach(const LayoutConstraint& constraint);
    std::shared_ptr<LayoutEngine> windowEngine();
    void join(const std::shared_ptr<LayoutEngine>& engine);
    void leave();
    bool isJoined(const LayoutEngine& engine) const;
    void installPlacement();
    void removePlacement();
    void updatePlacementConstants();
    void updateIntrinsicConstraints();
    void removeIntrinsicConstraints();
    void applyLayoutFrame(const QRectF& frame);
    QRectF solvedFrame();

    // Presentation.
    // Whether the size changed.
    bool changeFrame(const QRectF& frame);
    void setPresentationFrame(const QRectF& frame);
    void setPresentationAlpha(double alpha);
    void setPresentationTranslation(const QPointF& translation);
    void applyGeometry();
    // Where the superview's bounds origin shifts the widget to.
    QPointF superviewShift() const;
    void updateEffect();
    void updateShadow();
    void restackSubviews();
    void restackShadow();

    // Events of the widget, through the filter.
    bool paint(QPaintEvent* event);
    void geometryChangedByToolkit();
    void parentChanged();
    void visibilityChanged();
    void childSizeHintsChanged();

    QWidget* _widget;
    // Constraints name the view through it; cleared when the view goes.
    std::shared_ptr<View*> _handle;
    std::unique_ptr<EventFilter> _filter;

    QRectF _frame;
    QRectF _presentationFrame;
    QPointF _translation;
    QPointF _presentationTranslation;
    QPointF _boundsOrigin;
    double _alpha = 1;
    double _presentationAlpha = 1;
    double _zPosition = 0;
    // The geometry the node last gave the widget; any other is the toolkit's.
    QRect _appliedGeometry;

    QColor _backgroundColor;
    QColor _borderColor;
    double _borderWidth = 0;
    double _cornerRadius = 0;
    bool _masksToBounds = false;
    std::optional<Shadow> _shadow;
    QPointer<ShadowWidget> _shadowWidget;

    bool _accessibilityElement = false;
    bool _accessibilityEnabled = true;
    bool _accessibilityHidden = false;

    std::array<ConstraintPtr, 8> _slots;

    bool _placedByFrame = true;
    bool _needsLayout = true;
    bool _intrinsicInvalid = true;
    std::optional<std::array<layout::Variable, 4>> _variables;
    // Every constraint naming the view that is active or the view's own.
    std::vector<ConstraintPtr> _constraints;
    // Placement by frame (left, top, width, height against the superview or the window).
    std::array<ConstraintPtr, 4> _placement;
    // Per orientation: hugging, then compression resistance.
    std::array<ConstraintPtr, 4> _intrinsic;
    std::array<double, 2> _hugging;
    std::array<double, 2> _compressionResistance;
    // The window's layout while joined to it; owned by the root view's node.
    std::weak_ptr<LayoutEngine> _engine;
    std::shared_ptr<LayoutEngine> _ownedEngine;

    friend class LayoutConstraint;
    friend class LayoutEngine;
    friend class ViewAnimator;
};

} // namespace platform::ui
