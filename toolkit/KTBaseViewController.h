#pragma once

#include "platform/core/CallbackList.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTView.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSizeF>

class KTBaseViewControllerDelegate;
class QWidget;

namespace platform {
class Notification;
}

namespace platform::ui {
class View;
}

// The base of every full-window screen. It builds a screen in a fixed order
// of overridable steps, gives it the common chrome (a gradient container that
// fills the view, a toolbar with a title, a rule and a left and a right
// button), sizes the screen's card from the window size and layout mode,
// slides the card in and out, and re-sizes it whenever the main window
// resizes. Main thread only.
//
// The view is built on first use of view(), after construction, so the
// steps a subclass overrides run as the subclass's own.
class KTBaseViewController : public QObject {
    Q_OBJECT

public:
    KTBaseViewController();
    ~KTBaseViewController() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTBaseViewControllerDelegate* delegate() const;
    void setDelegate(KTBaseViewControllerDelegate* delegate);

    // The root view, loaded on first use (loadView, then viewDidLoad). The
    // controller deletes it unless a new parent widget has deleted it first.
    KTView* view();
    bool isViewLoaded() const { return _view != nullptr; }

    // The chrome, built by prepareViews(); null before the view is loaded.
    KTGradientView* container() const { return _container; }
    KTView* toolbar() const { return _toolbar; }
    QLabel* controllerTitle() const { return _controllerTitle; }
    KTView* toolbarBorder() const { return _toolbarBorder; }
    KTButton* leftButton() const { return _leftButton; }
    KTButton* rightButton() const { return _rightButton; }

    // The build template: addResizeObservers, prepareViews, setConstraints,
    // customizeViews, configureAccessibilityValues, in this order, done
    // when it returns on the main thread. Overrides call it first.
    virtual void viewDidLoad();
    // Builds and styles the chrome. Overrides call it first, then add their views.
    virtual void prepareViews();
    // Lays out the chrome. Overrides call it first.
    virtual void setConstraints();
    // Nothing in the base.
    virtual void customizeViews();
    // Sets the card's stored width and height to cardSize() and lays out at
    // once; nothing without a card. Sent on every resize of the main window.
    virtual void updateViewsForWindowResize();
    // The toolbar buttons' actions; nothing in the base.
    virtual void onLeftButtonPress();
    virtual void onRightButtonPress();
    // The card rises 10 points into place, 30 below the view's centre: it is
    // laid out at 40 at once, then animated on a later turn of the main
    // queue (0.2 s, ease-out; at once when not animated). Nothing without a card.
    virtual void animateContentInWithAnimation(bool animated);
    // The card sinks 10 points, to 40 below the view's centre (0.2 s,
    // ease-in; at once when not animated). Nothing without a card.
    virtual void animateContentOutWithAnimation(bool animated);
    // The screen's card, which the base sizes, positions and slides; none in the base.
    virtual platform::ui::View* card();
    bool hasCard() { return card() != nullptr; }
    // Nothing in the base.
    virtual void configureAccessibilityValues();

    // Pins the card: centred horizontally, 20 below the view's centre
    // (stored centre Y), 100 x 100 (stored width and height) until the
    // first updateViewsForWindowResize(). Subclasses call it from setConstraints().
    void setStartingConstraintsForCard();
    // From KTHelpers::windowSize() (W x H) and the layout mode m:
    // min(ceil(W - (m == 2 ? 80 : 40)), m == 3 ? 576 : 400).
    static double _cardWidth();
    // min(ceil(H - (m == 2 ? 120 : 130)), m == 3 ? 800 : 520).
    static double _cardHeight();
    static QSizeF cardSize();

    // Observes resizes of every window; the main window's reach
    // updateViewsForWindowResize(). Until the controller is destroyed.
    void addResizeObservers();

protected:
    // The chrome of a screen shown over the cards: the title at the toolbar's
    // font, the rule across the whole toolbar, the toolbar closer to the top
    // in the menu-bar panel. After setConstraints.
    void configureOverlayToolbar(const QString& title, bool inMenuBar);

    // The root view is a new KTView.
    virtual void loadView();
    void setView(KTView* view);

private:
    void _didResizeWindow(const platform::Notification& notification);

    KTBaseViewControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QPointer<KTView> _view;
    QPointer<KTGradientView> _container;
    QPointer<KTView> _toolbar;
    QPointer<QLabel> _controllerTitle;
    QPointer<KTView> _toolbarBorder;
    QPointer<KTButton> _leftButton;
    QPointer<KTButton> _rightButton;
    platform::Registration _resizeObservation;
};
