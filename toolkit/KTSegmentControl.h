#pragma once

#include "platform/ui/view/View.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class KTButton;
class KTSegmentControlDelegate;
class KTView;

// The two-way switch: two flat toggle buttons side by side, each half the
// control's width, and a bar under the selected one that slides across when
// the selection changes (animated only when asked to). Made with the list's
// titles "UPCOMING" and "COMPLETED" (localized), white, in the regular
// application font. Focus given to the control goes to its left button.
// Main thread only.
class KTSegmentControl : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTSegmentControl(QWidget* parent = nullptr);
    ~KTSegmentControl() override;

    // The bar, a child of the control.
    KTView& activeSegmentIndicator() const { return *_activeSegmentIndicator; }
    KTButton& leftButton() const { return *_leftButton; }
    KTButton& rightButton() const { return *_rightButton; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTSegmentControlDelegate* delegate() const;
    void setDelegate(KTSegmentControlDelegate* delegate);

    // 0 is the left segment, 1 the right one; any other index puts the bar
    // under the right button with neither button on.
    std::uint64_t selectedSegment() const { return _selectedSegment; }
    // Stores the index and moves the bar there; the delegate hears nothing.
    void onSetSelectedSegment(std::uint64_t index);

    // Invalid until set; the bar is white until then.
    QColor indicatorColor() const { return _indicatorColor; }
    void onSetIndicatorColor(const QColor& color);

    // Whether the bar slides (0.2 seconds) instead of jumping at the next layout.
    bool shouldAnimateSegmentChange() const { return _shouldAnimateSegmentChange; }
    void setShouldAnimateSegmentChange(bool animate) { _shouldAnimateSegmentChange = animate; }

    // 0 until set, although the bar starts 3 points high.
    std::uint64_t activeIndicatorHeight() const { return _activeIndicatorHeight; }
    void onSetIndicatorHeight(std::uint64_t height);

    // The buttons' actions: select their segment, then tell the delegate.
    void onLeftButtonPress();
    void onRightButtonPress();

protected:
    // Keeps the bar under the selected segment as the buttons resize.
    void layoutSubviews() override;

private:
    void _setUpViews();
    void _setUpConstraints();
    void _setDefaultTitles();
    void _setActiveIndicatorToIndex(std::uint64_t index, bool shouldAnimate);

    KTButton* _leftButton;
    KTButton* _rightButton;
    KTView* _activeSegmentIndicator;
    KTSegmentControlDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::uint64_t _selectedSegment = 0;
    QColor _indicatorColor;
    bool _shouldAnimateSegmentChange = false;
    std::uint64_t _activeIndicatorHeight = 0;
};
