/*
 * Hosts the card and list tabs beside a toolbar and shows one overlay at a time (editor, tour,
 * share or checklist screen) over both. Menu commands arrive as notifications and toolbar clicks
 * as signals, and they meet in the same handlers, which check the active tab and the overlay
 * before acting. An overlay lives in _overlay while shown, moves to _closing while it fades out,
 * and is deleted after that. Work handed to the main thread or to an animation holds weak
 * pointers, because the controller or a child may be gone when it runs.
 */
#include "app/KTTabViewController.h"

#include "cards/KTCardViewController.h"
#include "cards/KTStackViewItem.h"
#include "editor/KTChecklistViewController.h"
#include "editor/KTEditViewController.h"
#include "list/KTListViewController.h"
#include "model/KTDispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/events/KeyEvent.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/image/Image.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "sharing/KTShareViewController.h"
#include "toolkit/KTColor.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewControllerDelegate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Attribute;
using platform::ui::KeyCode;
using platform::ui::ModifierFlag;
using platform::ui::ModifierFlags;

constexpr double kToolbarWidth = 80;
const QString kToolbarColor = QStringLiteral("#28113F");
constexpr double kToolbarAlpha = 0.65;
constexpr double kButtonSide = 48;
constexpr double kAddButtonTopDock = 30;
constexpr double kAddButtonTopMenuBar = 10;
constexpr QSizeF kRuleSize(20, 1);
constexpr double kRuleAlpha = 0.1;
constexpr double kRuleSpacing = 10;
constexpr double kSettingsButtonBottom = 10;

constexpr double kDisabledButtonOpacity = 0.3;

constexpr double kFadeDuration = 0.25;
// The overlay's content slides out first; its container fades after this.
constexpr double kCloseFadeDelay = 0.1;
// Ctrl+F on the card tab: the list is shown first, its search opens after this.
constexpr double kSearchAfterListDelay = 0.25;

const QString kAboutIconName = QStringLiteral("AppIcon");

void post(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

QPixmap pixmapNamed(const QString& name)
{
    // The ratio is also set on the pixmap, so that Qt lays it out in points: at ratio 2, a picture
    // 96 pixels wide takes 48. Without an application object the ratio falls back to 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(platform::ui::Image::named(name).rendered({kButtonSide, kButtonSide}, ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// A disabled button's picture: the plain one, faint.
QPixmap dimmed(const QPixmap& pixmap)
{
    // The copy has the same pixel size and ratio as the source, so drawing at (0, 0) covers it
    // exactly. It is cleared first because a new QPixmap of a given size starts with undefined
    // contents.
    QPixmap faint(pixmap.size());
    faint.setDevicePixelRatio(pixmap.devicePixelRatio());
    faint.fill(Qt::transparent);
    QPainter painter(&faint);
    painter.setOpacity(kDisabledButtonOpacity);
    painter.drawPixmap(0, 0, pixmap);
    return faint;
}

// The root view: the tab container's keys and Escape.
class TabRootView : public KTView, public platform::ui::Responder {
public:
    explicit TabRootView(KTTabViewController& controller)
        : _controller(controller)
    {
        // Lets the root take the focus by click or Tab, so that shortcuts reach keyPressEvent()
        // when no child holds it.
        setFocusPolicy(Qt::StrongFocus);
    }

    bool cancelOperation() override { return _controller.cancelOperation(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // Escape goes up the chain from the focused view; this view ends it.
            if (platform::ui::ResponderChain::cancelOperation()) {
                return;
            }
            // Reached when the responder chain did not handle Escape. The result is not used:
            // plain Escape ends here either way and is not passed to the base class.
            cancelOperation();
            return;
        }
        if (_controller.keyDown(platform::ui::KeyEvent::fromQKeyEvent(*event))) {
            return;
        }
        KTView::keyPressEvent(event);
    }

private:
    // A plain reference is enough because the controller deletes this view in its own destructor.
    KTTabViewController& _controller;
};

} // namespace

KTTabViewController::KTTabViewController()
    : _userSettings(&KTSettingsObject::sharedSettings())
{
}

KTTabViewController::~KTTabViewController()
{
    // The observers go first, so that no notification starts new work during teardown. The child
    // controllers follow while the root view that holds their views still exists, and the root
    // goes last. It is deleted by hand because the weak pointer does not own it.
    _observers.clear();
    _overlay.reset();
    _closing.clear();
    _cardController.reset();
    _listController.reset();
    delete _view.data();
}

KTView* KTTabViewController::view()
{
    if (!_view) {
        // Set before the setup task is handed over: the steps below read _view, and a nested call
        // to view() finds it and does not build a second tree.
        _view = new TabRootView(*this);
        KTRunOnMainThread([weakSelf = QPointer<KTTabViewController>(this)] {
            if (!weakSelf) {
                return;
            }
            // The order matters. The constraints need the views, the controllers are added into
            // the container, and the observers are in place before the tour, whose completion
            // arrives as a notification. The tab update comes after the controllers, since it sets
            // which of them is visible.
            weakSelf->_prepareViews();
            weakSelf->_setConstraints();
            weakSelf->_addControllers();
            weakSelf->_addObservers();
            weakSelf->_updateViewsForActiveTab();
            weakSelf->_showTourIfNecessary();
        });
    }
    return _view;
}

KTTabViewControllerDelegate* KTTabViewController::delegate() const
{
    // The interface pointer is handed out only while the matching QObject pointer is set, so a
    // delegate that is not a QObject reads back as null.
    return _delegateObject ? _delegate : nullptr;
}

void KTTabViewController::setDelegate(KTTabViewControllerDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

KTCardViewController* KTTabViewController::cardController() const
{
    return _cardController.get();
}

KTListViewController* KTTabViewController::listController() const
{
    return _listController.get();
}

void KTTabViewController::clearCardController()
{
    // Later card commands and fetchData() test for null, so they do nothing after this.
    _cardController.reset();
}

void KTTabViewController::fetchData()
{
    // Refreshes the cards alone; the list is fetched when its button or menu command opens it.
    if (_cardController) {
        _cardController->fetchData();
    }
}

void KTTabViewController::_prepareViews()
{
    using platform::Localized;
    KTView& root = *_view;

    _container = new KTGradientView;
    _container->setObjectName(QStringLiteral("tabContainer"));
    root.addSubview(*_container);

    _toolbar = new KTView;
    _toolbar->setObjectName(QStringLiteral("tabToolbar"));
    _toolbar->setBackgroundColor(KTColor::colorFromHexString(kToolbarColor, kToolbarAlpha));
    root.addSubview(*_toolbar);

    // Covers the whole root, toolbar included. It stays hidden while it holds no overlay, because
    // a visible view on top would take the clicks meant for the tabs.
    _fullWindowContainer = new KTView;
    _fullWindowContainer->setObjectName(QStringLiteral("fullWindowContainer"));
    root.addSubview(*_fullWindowContainer);
    _fullWindowContainer->hide();

    _rule = new KTView;
    QColor ruleColor(Qt::white);
    ruleColor.setAlphaF(kRuleAlpha);
    _rule->setBackgroundColor(ruleColor);
    _toolbar->addSubview(*_rule);

    const auto makeButton = [this](const QString& image, const QString& alternateImage, const QString& tooltipKey,
                                   const QString& accessibilityKey) {
        auto* button = new KTButton;
        button->setFlat(true);
        // Not bordered: the pictures alone show the state.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setFocusPolicy(Qt::TabFocus);
        button->setIconSize(QSize(kButtonSide, kButtonSide));
        const QPixmap picture = pixmapNamed(image);
        QIcon icon;
        // The Off pictures serve the unchecked button, enabled and disabled. The On picture is
        // added just for the buttons that have a selected look, and Qt picks it once the button is
        // checked.
        icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
        icon.addPixmap(dimmed(picture), QIcon::Disabled, QIcon::Off);
        if (!alternateImage.isEmpty()) {
            icon.addPixmap(pixmapNamed(alternateImage), QIcon::Normal, QIcon::On);
        }
        button->setIcon(icon);
        button->setToolTip(Localized(tooltipKey));
        button->setAccessibleName(Localized(accessibilityKey));
        _toolbar->addSubview(*button);
        return button;
    };

    _addButton = makeButton(QStringLiteral("addIcon"), QString(), QStringLiteral("Add_Button_Tooltip"),
                            QStringLiteral("Add_Button_Accessibility_Label"));
    // Momentary: the alternate image only while pressed; the plain icon keeps its disabled picture.
    const QIcon plainAddIcon = _addButton->icon();
    const QIcon pressedAddIcon(pixmapNamed(QStringLiteral("addIconSelected")));
    connect(_addButton, &QPushButton::pressed, _addButton,
            [button = _addButton, pressedAddIcon] { button->setIcon(pressedAddIcon); });
    connect(_addButton, &QPushButton::released, _addButton,
            [button = _addButton, plainAddIcon] { button->setIcon(plainAddIcon); });
    connect(_addButton, &QPushButton::clicked, this, [this] { _clickedAddButton(); });

    _cardViewButton =
        makeButton(QStringLiteral("cardsIcon"), QStringLiteral("cardsIconSelected"),
                   QStringLiteral("Stack_Icon_Tooltip"), QStringLiteral("Card_Button_Accessibility_Label"));
    _cardViewButton->setCheckable(true);
    connect(_cardViewButton, &QPushButton::clicked, this, [this] { _clickedCardViewButton(); });

    _listViewButton =
        makeButton(QStringLiteral("seeAllIcon"), QStringLiteral("seeAllIconSelected"),
                   QStringLiteral("List_Icon_Tooltip"), QStringLiteral("List_Button_Accessibility_Label"));
    _listViewButton->setCheckable(true);
    connect(_listViewButton, &QPushButton::clicked, this, [this] { _clickedListViewButton(); });

    _settingsButton = makeButton(QStringLiteral("settingsIcon"), QString(), QStringLiteral("Settings_Icon_Tooltip"),
                                 QStringLiteral("Settings_Button_Accessibility_Label"));
    // This button reports through its delegate because didMouseClick() carries the mouse event,
    // whose global position places the pop-up menu.
    _settingsButton->setKtDelegate(this);

    // Qt needs both widgets of a pair in the same window, so this comes after all four buttons are
    // in the toolbar. The pairs chain into one order: add, cards, list, settings.
    QWidget::setTabOrder(_addButton, _cardViewButton);
    QWidget::setTabOrder(_cardViewButton, _listViewButton);
    QWidget::setTabOrder(_listViewButton, _settingsButton);
}

void KTTabViewController::_setConstraints()
{
    KTView& root = *_view;
    KTView& toolbar = *_toolbar;
    KTGradientView& container = *_container;

    toolbar.pin(Attribute::Top, root);
    toolbar.pin(Attribute::Leading, root);
    toolbar.pin(Attribute::Bottom, root);
    toolbar.pinWidth(kToolbarWidth);

    // The container takes the width the toolbar leaves: in a root 400 wide it gets 400 - 80 = 320.
    container.pin(Attribute::Top, root);
    container.pin(Attribute::Bottom, root);
    container.pin(Attribute::Right, root);
    (container.leadingAnchor() == toolbar.trailingAnchor())->setActive(true);

    _fullWindowContainer->pinEdges(root);

    KTButton& add = *_addButton;
    add.pinSize({kButtonSide, kButtonSide});
    add.pin(Attribute::CenterX, toolbar);
    // The mode is read once, when the constraints are built. In menu-bar mode the add button spans
    // 10 to 58, the rule 68 to 69, the cards button 79 to 127 and the list button 127 to 175. In
    // the other mode all of them sit 20 lower.
    const double addTop = _userSettings->showInMenubar() ? kAddButtonTopMenuBar : kAddButtonTopDock;
    add.setTopConstraint(add.pin(Attribute::Top, toolbar, addTop));

    KTView& rule = *_rule;
    rule.pinSize(kRuleSize);
    rule.pin(Attribute::CenterX, toolbar);
    (rule.topAnchor() == add.bottomAnchor() + kRuleSpacing)->setActive(true);

    KTButton& cards = *_cardViewButton;
    cards.pinSize({kButtonSide, kButtonSide});
    cards.pin(Attribute::CenterX, toolbar);
    (cards.topAnchor() == rule.bottomAnchor() + kRuleSpacing)->setActive(true);

    KTButton& list = *_listViewButton;
    list.pinSize({kButtonSide, kButtonSide});
    list.pin(Attribute::CenterX, toolbar);
    (list.topAnchor() == cards.bottomAnchor())->setActive(true);

    KTButton& settings = *_settingsButton;
    settings.pinSize({kButtonSide, kButtonSide});
    settings.pin(Attribute::CenterX, toolbar);
    // The negative offset lifts the button off the bottom edge: in a toolbar 500 high it spans 442
    // to 490.
    settings.pin(Attribute::Bottom, toolbar, -kSettingsButtonBottom);
}

void KTTabViewController::_addControllers()
{
    _cardController = std::make_unique<KTCardViewController>();
    _addController(*_cardController, false, false);
    _listController = std::make_unique<KTListViewController>(KTListTableTypeUpcoming);
    // The list goes in with its container hidden, and _updateViewsForActiveTab() reveals it once
    // its tab is active. Neither tab fades in.
    _addController(*_listController, false, true);
}

void KTTabViewController::_addObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Handled on the main thread whoever posts: every handler changes views.
    const auto observe = [&](const QString& name, void (*handler)(KTTabViewController&)) {
        // The weak pointer is tested inside the main-thread task and not at the post, because the
        // controller may be destroyed in between. The handlers capture nothing, which is what lets
        // them convert to a plain function pointer.
        _observers.push_back(center.addObserver(
            name, [weakSelf = QPointer<KTTabViewController>(this), handler](const platform::Notification&) {
                KTRunOnMainThread([weakSelf, handler] {
                    if (weakSelf) {
                        handler(*weakSelf);
                    }
                });
            }));
    };
    observe(KTCompleteTopCardMenuActionNotification,
            [](KTTabViewController& self) { self._completeTopCardIfPossible(); });
    observe(KTSnoozeTopCardMenuActionNotification, [](KTTabViewController& self) { self._snoozeTopCardIfPossible(); });
    observe(KTSkipTopCardMenuActionNotification, [](KTTabViewController& self) { self._skipTopCardIfPossible(false); });
    observe(KTSkipTopCardLeftMenuActionNotification,
            [](KTTabViewController& self) { self._skipTopCardIfPossible(true); });
    observe(KTListViewMenuActionNotification, [](KTTabViewController& self) { self._toggleListIfPossible(); });
    observe(KTTourCompleteNotification, [](KTTabViewController& self) { self._completeTour(); });
    observe(KTNewReminderMenuActionNotification, [](KTTabViewController& self) { self._clickedAddButton(); });
    observe(KTEditTopCardMenuActionNotification, [](KTTabViewController& self) { self._editTopCardIfPossible(); });
    _observers.push_back(center.addObserver(
        KTEditControllerRequestedNotification,
        [weakSelf = QPointer<KTTabViewController>(this)](const platform::Notification& notification) {
            // The notification is captured by value, so it is still valid if the task runs after
            // the post has returned.
            KTRunOnMainThread([weakSelf, notification] {
                if (weakSelf) {
                    weakSelf->_showCardEditor(notification);
                }
            });
        }));
    _observers.push_back(center.addObserver(
        KTShareControllerRequestedNotification,
        [weakSelf = QPointer<KTTabViewController>(this)](const platform::Notification& notification) {
            const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>();
            // Covers both a notification with no reminder object and one whose shared pointer is
            // empty.
            if (!reminder || !*reminder) {
                return;
            }
            // A copy, as for the editor: the screen writes only its share fields into the store.
            KTRunOnMainThread([weakSelf, reminder = (*reminder)->copy()] {
                if (weakSelf) {
                    weakSelf->showOverlay(std::make_unique<KTShareViewController>(reminder), KTOverlayKind::Screen);
                }
            });
        }));
    _observers.push_back(center.addObserver(
        KTChecklistRequestedNotification,
        [weakSelf = QPointer<KTTabViewController>(this)](const platform::Notification& notification) {
            const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>();
            if (!reminder || !*reminder) {
                return;
            }
            // Unlike the editor and the share screen, the checklist gets the poster's own record
            // and not a copy, so a change made to it there is seen by the other holders of that
            // record.
            KTRunOnMainThread([weakSelf, reminder = *reminder] {
                if (weakSelf) {
                    weakSelf->showChecklistControllerWithReminder(reminder);
                }
            });
        }));
}

void KTTabViewController::_showTourIfNecessary()
{
    KTUserDefaults& defaults = KTUserDefaults::sharedInstance();
    if (defaults.onGetDidFinishTour()) {
        return;
    }
    // The finished flag is read here but not set. This overlay leaves through _completeTour(),
    // since didDismissController() ignores the tour.
    showOverlay(std::make_unique<KTTourViewController>(KTCloudKitManaging::sharedInstance(), *_userSettings, defaults),
                KTOverlayKind::Tour);
}

void KTTabViewController::onSetActiveTab(unsigned tab)
{
    // Unknown values leave the current tab as it is. Setting the tab that is already active is
    // allowed and refreshes the views, buttons and menus again.
    if (tab != KTActiveTabCards && tab != KTActiveTabList) {
        return;
    }
    _activeTab = tab;
    _updateViewsForActiveTab();
}

void KTTabViewController::_updateViewsForActiveTab()
{
    if (!_view) {
        return;
    }
    // isViewLoaded() is asked first, so view() is called only on a child that already has its
    // view.
    if (_cardController && _cardController->isViewLoaded()) {
        _cardController->view()->setHidden(_activeTab != KTActiveTabCards);
    }
    if (_listController && _listController->isViewLoaded()) {
        _listController->view()->setHidden(_activeTab != KTActiveTabList);
        // The container needs its own switch because _addController() hid it when the list was
        // added. Showing the view alone would leave the list blank.
        if (_listController->container()) {
            _listController->container()->setHidden(_activeTab != KTActiveTabList);
        }
    }
    // Set on each update, which also corrects a button that flipped itself on a click.
    _cardViewButton->setChecked(_activeTab == KTActiveTabCards);
    _listViewButton->setChecked(_activeTab == KTActiveTabList);

    if (hasOverlay()) {
        // The overlay's state holds while it is shown.
        _postMenuStateForOverlay(_overlayKind);
    } else if (_activeTab == KTActiveTabList) {
        // Each notification switches one group of commands, so both tab branches post all three.
        // That replaces whatever state an overlay left behind, such as the new-reminder command
        // turned off by the editor.
        post(KTEnableNewReminderMenuActionsNotification);
        post(KTDisableCardControllerMenuActionsNotification);
        post(KTDisableEditControllerMenuActionsNotification);
    } else {
        post(KTEnableNewReminderMenuActionsNotification);
        post(KTEnableCardControllerMenuActionsNotification);
        post(KTDisableEditControllerMenuActionsNotification);
    }
    // Returns the focus to the root, whose key handler serves Escape and the shortcuts. A button
    // or a closed overlay may have held it before.
    _view->setFocus(Qt::OtherFocusReason);
}

void KTTabViewController::_postMenuStateForOverlay(KTOverlayKind kind)
{
    post(KTDisableCardControllerMenuActionsNotification);
    // Other overlays leave the new-reminder command as it was. If it is used then,
    // showEditControllerWithReminder() turns it down because an overlay is up.
    if (kind == KTOverlayKind::Editor) {
        post(KTEnableEditControllerMenuActionsNotification);
        post(KTDisableNewReminderMenuActionsNotification);
    }
}

bool KTTabViewController::showOverlay(std::unique_ptr<KTBaseViewController> overlay, KTOverlayKind kind)
{
    // When this returns false the overlay passed in is destroyed with the parameter, so a caller
    // must not keep a pointer to it. An overlay that is still fading out in _closing does not
    // block a new one.
    if (!overlay || !_view || hasOverlay()) {
        return false;
    }
    // Stored before _addController() runs, because that method compares the child with _overlay to
    // choose between the full-window container and the tab container.
    _overlay = std::move(overlay);
    _overlayKind = kind;
    _overlay->setDelegate(this);
    _postMenuStateForOverlay(kind);
    _addController(*_overlay, true, false);
    return true;
}

bool KTTabViewController::showChecklistControllerWithReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    return showOverlay(std::make_unique<KTChecklistViewController>(reminder), KTOverlayKind::Screen);
}

void KTTabViewController::_addController(KTBaseViewController& child, bool shouldAnimate, bool shouldHideContainer)
{
    KTRunOnMainThread([weakSelf = QPointer<KTTabViewController>(this),
                       weakChild = QPointer<KTBaseViewController>(&child), shouldAnimate, shouldHideContainer] {
        // Either side may have been destroyed before the task ran, for instance a child that was
        // closed at once.
        if (!weakSelf || !weakChild || !weakSelf->_view) {
            return;
        }
        KTTabViewController& self = *weakSelf;
        KTBaseViewController& child = *weakChild;
        const bool isOverlay = &child == self._overlay.get();
        platform::ui::View& superview = isOverlay ? static_cast<platform::ui::View&>(*self._fullWindowContainer)
                                                  : static_cast<platform::ui::View&>(*self._container);
        if (isOverlay) {
            self._fullWindowContainer->show();
            self._fullWindowContainer->raise();
        }
        KTView& childView = *child.view();
        superview.addSubview(childView);
        if (child.container()) {
            child.container()->setHidden(shouldHideContainer);
        }
        childView.pinEdges(superview);
        // Layout is settled before the animation starts, so the content moves from its real
        // position and not from an unplaced frame.
        superview.layoutSubtreeIfNeeded();

        // The content is told to animate in every case; shouldAnimate sets just the length of the
        // container's fade below, 0.25 seconds or none.
        child.animateContentInWithAnimation(true);

        KTGradientView* childContainer = child.container();
        if (!childContainer) {
            return;
        }
        // The fade's starting value is set outside the animation group, so the jump to 0 is not
        // animated itself.
        childContainer->setAlpha(0);
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(shouldAnimate ? kFadeDuration : 0);
                childContainer->setAlpha(1);
            },
            [weakSelf, weakChild] {
                // Only the overlay left on screen, while it is still the one shown.
                if (weakSelf && weakChild && weakChild.data() == weakSelf->_overlay.get()) {
                    // With the overlay fully opaque, the tabs beneath need not be drawn. If it was
                    // closed during the fade, popTopController() has already shown them again, and
                    // hiding them here would leave the window empty.
                    weakSelf->_container->hide();
                    weakSelf->_toolbar->hide();
                }
            });
    });
}

void KTTabViewController::popTopController(KTBaseViewController& top, KTTabViewController& target, bool animated,
                                           std::function<void()> completion)
{
    KTRunOnMainThread([weakTop = QPointer<KTBaseViewController>(&top),
                       weakTarget = QPointer<KTTabViewController>(&target), animated,
                       completion = std::move(completion)]() mutable {
        // If the target is gone the completion does not run, so a caller must not rely on it for
        // cleanup that has to happen.
        if (!weakTarget || !weakTarget->_view) {
            return;
        }
        // _addController() hid these once the overlay had faded in. They come back before the
        // fade-out, so that the tabs show through it.
        weakTarget->_container->show();
        weakTarget->_toolbar->show();
        if (weakTop) {
            weakTop->animateContentOutWithAnimation(animated);
        }
        // Timeline of an animated close: the content starts to leave at 0, the container fades
        // from 0.1 seconds, and the completion runs at about 0.35. Without animation the wait of
        // 0.1 seconds remains and the fade takes none.
        KTRunOnMainThreadAfterDelay(
            [weakTop, weakTarget, animated, completion = std::move(completion)]() mutable {
                const auto finish = [weakTop, weakTarget, completion = std::move(completion)] {
                    // The view is removed before the container is tested for being empty; in the
                    // other order it would count itself and the container would stay visible,
                    // covering the tabs.
                    if (weakTop && weakTop->isViewLoaded()) {
                        weakTop->view()->removeFromSuperview();
                    }
                    if (!weakTarget) {
                        return;
                    }
                    // A screen opened meanwhile stays visible.
                    KTView& fullWindow = *weakTarget->_fullWindowContainer;
                    if (fullWindow.subviews().empty()) {
                        fullWindow.hide();
                    }
                    if (completion) {
                        completion();
                    }
                };
                KTGradientView* topContainer = weakTop ? weakTop->container() : nullptr;
                // With no container there is nothing to fade, so the cleanup runs directly.
                if (!topContainer) {
                    finish();
                    return;
                }
                AnimationContext::runAnimationGroup(
                    [&](AnimationContext& context) {
                        context.setDuration(animated ? kFadeDuration : 0);
                        topContainer->setAlpha(0);
                    },
                    finish);
            },
            kCloseFadeDelay);
    });
}

// Comparing with _overlay also absorbs a repeated dismissal: once closing has begun _overlay no
// longer holds this controller, so the second call returns before _closeOverlay() could
// dereference an empty pointer.
void KTTabViewController::didDismissController(KTBaseViewController& controller)
{
    // The tour closes only when it is complete.
    if (&controller != _overlay.get() || _overlayKind == KTOverlayKind::Tour) {
        return;
    }
    _closeOverlay();
}

void KTTabViewController::_completeTour()
{
    // _overlayKind keeps its last value after a close, so the kind alone is not enough: a second
    // completion notice would still read Tour with no overlay there.
    if (hasOverlay() && _overlayKind == KTOverlayKind::Tour) {
        _closeOverlay();
    }
}

void KTTabViewController::_closeOverlay()
{
    // From here the overlay no longer counts as shown, so another may open
    // while this one leaves.
    KTBaseViewController& top = *_overlay;
    // The reference above is taken before the move and stays valid, since only the ownership
    // moves. The list keeps the controller alive through the fade.
    _closing.push_back(std::move(_overlay));
    // The raw pointer is captured for comparison only and is not dereferenced, so it does no harm
    // if the object has gone by then.
    popTopController(top, *this, true, [weakSelf = QPointer<KTTabViewController>(this), closing = &top] {
        if (!weakSelf) {
            return;
        }
        auto& list = weakSelf->_closing;
        const auto found =
            std::find_if(list.begin(), list.end(), [closing](const auto& item) { return item.get() == closing; });
        if (found != list.end()) {
            // Its own code may still be on the stack: let it go on a later turn.
            found->release()->deleteLater();
            list.erase(found);
        }
        // When another overlay opened during the fade, its menu state and focus are left alone;
        // they are restored for the tab when that one closes.
        if (!weakSelf->hasOverlay()) {
            weakSelf->_updateViewsForActiveTab();
        }
    });
}

bool KTTabViewController::_cardGateIsOpen() const
{
    // Shared by the complete, snooze, skip and edit commands. It includes the null test, so the
    // callers use _cardController without another check.
    return _cardController && _activeTab == KTActiveTabCards && !isEditorShown();
}

void KTTabViewController::_completeTopCardIfPossible()
{
    if (_cardGateIsOpen()) {
        _cardController->shouldCompleteTopCard();
    }
}

void KTTabViewController::_snoozeTopCardIfPossible()
{
    if (_cardGateIsOpen()) {
        _cardController->shouldSnoozeTopCard();
    }
}

void KTTabViewController::_skipTopCardIfPossible(bool left)
{
    if (_cardGateIsOpen()) {
        _cardController->shouldSkipTopCard(left);
    }
}

void KTTabViewController::_editTopCardIfPossible()
{
    if (!_cardGateIsOpen()) {
        return;
    }
    // A copy, as for every other edit: the top card keeps its record until the editor saves.
    const std::shared_ptr<KTReminderObject> top = _cardController->topCardReminder();
    showEditControllerWithReminder(top ? top->copy() : nullptr);
}

void KTTabViewController::_showCardEditor(const platform::Notification& notification)
{
    const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>();
    if (!reminder || !*reminder) {
        return;
    }
    showEditControllerWithReminder((*reminder)->copy());
}

void KTTabViewController::_clickedAddButton()
{
    // Serves both the toolbar button and the new-reminder menu command, so both start from a fresh
    // reminder and pass the same overlay test.
    showEditControllerWithReminder(KTReminderObject::make());
}

bool KTTabViewController::showEditControllerWithReminder(std::shared_ptr<KTReminderObject> reminder)
{
    // showOverlay() makes the same test, but asking here first avoids building an editor just to
    // throw it away.
    if (hasOverlay()) {
        return false;
    }
    return showOverlay(std::make_unique<KTEditViewController>(std::move(reminder)), KTOverlayKind::Editor);
}

void KTTabViewController::_clickedCardViewButton()
{
    if (!isEditorShown()) {
        onSetActiveTab(KTActiveTabCards);
    } else {
        // A toggle button flips itself; the tab decides its state.
        _cardViewButton->setChecked(_activeTab == KTActiveTabCards);
    }
}

void KTTabViewController::_clickedListViewButton()
{
    if (isEditorShown() || !_listController) {
        // A toggle button flips itself; the tab decides its state.
        _listViewButton->setChecked(_activeTab == KTActiveTabList);
        return;
    }
    // Runs on each accepted click, even when the list is already the active tab, so clicking the
    // button again refreshes it.
    _listController->fetchData();
    onSetActiveTab(KTActiveTabList);
}

void KTTabViewController::_toggleListIfPossible()
{
    if (isEditorShown()) {
        return;
    }
    if (_activeTab == KTActiveTabList) {
        onSetActiveTab(KTActiveTabCards);
    } else {
        // Goes through the click handler and not straight to onSetActiveTab(), so that the list is
        // fetched before it is shown.
        _clickedListViewButton();
    }
}

void KTTabViewController::didMouseClick(KTButton& button, QMouseEvent& event)
{
    if (&button != _settingsButton.data()) {
        return;
    }
    // Outside menu-bar mode the click asks for the settings directly; in menu-bar mode it opens a
    // menu that also offers about, help, shortcuts and quit.
    if (!_userSettings->showInMenubar()) {
        post(KTSettingsMenuActionNotification);
        return;
    }
    // popup() returns at once while the menu is still open, so the menu has to outlive this call.
    // That is why it is kept in _settingsMenu.
    settingsMenu()->popup(event.globalPosition().toPoint());
}

QMenu* KTTabViewController::settingsMenu()
{
    // Built on first use and then reused. The controller keeps ownership, so callers must not
    // delete the result.
    if (_settingsMenu) {
        return _settingsMenu.get();
    }
    using platform::Localized;
    _settingsMenu = std::make_unique<QMenu>(Localized(QStringLiteral("Settings_Menu_Title")));
    QMenu& menu = *_settingsMenu;
    connect(menu.addAction(Localized(QStringLiteral("Tarn_About_Label"))), &QAction::triggered, this, [] {
        // Not modal: the panel it may come from stays usable.
        auto* about = new QMessageBox(
            QMessageBox::NoIcon, Localized(QStringLiteral("Tarn_About_Label")),
            QStringLiteral("%1 %2").arg(QApplication::applicationName(), QApplication::applicationVersion()).trimmed(),
            QMessageBox::Ok);
        about->setIconPixmap(pixmapNamed(kAboutIconName));
        // The box has no parent and no pointer to it is kept, so closing it is what frees it.
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
    });
    menu.addSeparator();
    connect(menu.addAction(Localized(QStringLiteral("Tarn_Preferences_Menu_Label"))), &QAction::triggered, this,
            [] { post(KTSettingsMenuActionNotification); });
    menu.addSeparator();
    connect(menu.addAction(Localized(QStringLiteral("Tarn_Help_Support_Label"))), &QAction::triggered, this,
            [] { QDesktopServices::openUrl(KTMenuViewController::supportPageURL()); });
    connect(menu.addAction(Localized(QStringLiteral("Tarn_KeyboardShortcuts_Title"))), &QAction::triggered, this,
            [] { post(KTShowKeyboardShortcutsNotification); });
    menu.addSeparator();
    connect(menu.addAction(Localized(QStringLiteral("Tarn_Quit_label"))), &QAction::triggered, this,
            [] { post(KTQuitActionNotification); });
    return _settingsMenu.get();
}

bool KTTabViewController::keyDown(const platform::ui::KeyEvent& event)
{
    const ModifierFlags flags = event.modifierFlags();
    // The modifiers are compared for equality, so adding Shift or Alt to the shortcut does not
    // match and the key goes on to the base class.
    if (flags == ModifierFlags(ModifierFlag::Command) && event.characters().contains(QLatin1Char('f'))) {
        if (_activeTab == KTActiveTabList) {
            KTRunOnMainThreadAfterDelay([] { post(KTListViewShouldSearchNotification); }, 0);
        } else {
            if (!isEditorShown()) {
                _clickedListViewButton();
            }
            KTRunOnMainThreadAfterDelay([] { post(KTListViewShouldSearchNotification); }, kSearchAfterListDelay);
        }
        return true;
    }
    const ModifierFlags arrowWithCommand = ModifierFlag::Command | ModifierFlag::NumericPad | ModifierFlag::Function;
    if (flags == arrowWithCommand && event.keyCode() == KeyCode::LeftArrow && _activeTab == KTActiveTabCards) {
        // Posted and not called directly, so the key takes the same route as the menu command and
        // meets the same check in _cardGateIsOpen(). The key counts as handled even if that check
        // then refuses the skip.
        post(KTSkipTopCardLeftMenuActionNotification);
        return true;
    }
    // False lets the root view pass the event on to its base class.
    return false;
}

bool KTTabViewController::cancelOperation()
{
    if (hasOverlay() && _overlayKind != KTOverlayKind::Tour) {
        // Escape acts as a press of the overlay's left button, so the overlay itself decides how
        // to leave. The tour is excepted: Escape then asks the delegate to close the window, and
        // the tour stays in place.
        _overlay->onLeftButtonPress();
        return true;
    }
    if (KTTabViewControllerDelegate* delegate = this->delegate()) {
        delegate->shouldCloseWindowWithCardController(*this);
    }
    // Also true when there is no delegate, so the root view ends the chain and Escape goes no
    // further.
    return true;
}
