#pragma once

#include <QObject>
#include <QPointer>

class KTBasePopoverViewControllerDelegate;
class QWidget;

// The base of every popover: a light root view holding `contentView`, 82 %
// of the root view's width, centred and as tall as the root view. Main thread only.
//
// The view is built on first use of view(), after construction, so the
// steps a subclass overrides run as the subclass's own.
class KTBasePopoverViewController : public QObject {
    Q_OBJECT

public:
    // The content view's share of the root view's width.
    static constexpr double kContentWidthFraction = 0.82;

    KTBasePopoverViewController();
    ~KTBasePopoverViewController() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTBasePopoverViewControllerDelegate* popoverDelegate() const;
    void setPopoverDelegate(KTBasePopoverViewControllerDelegate* delegate);

    // The root view, loaded on first use (loadView, then viewDidLoad). The
    // controller deletes it unless a new parent widget has deleted it first.
    QWidget* view();
    // Built by addViews(); null before the view is loaded.
    QWidget* contentView() const { return _contentView; }

    // Gives the root view the light appearance, then addViews, addConstraints
    // and configureAccessibilityValues, in this order.
    virtual void viewDidLoad();
    // Creates contentView with the light appearance. Overrides call it first.
    virtual void addViews();
    // Places contentView. Overrides call it first.
    virtual void addConstraints();
    // Nothing in the base.
    virtual void configureAccessibilityValues();

protected:
    // The root view is a new plain view.
    virtual void loadView();
    void setView(QWidget* view);

private:
    KTBasePopoverViewControllerDelegate* _popoverDelegate = nullptr;
    QPointer<QObject> _popoverDelegateObject;
    QPointer<QWidget> _view;
    QPointer<QWidget> _contentView;
};
