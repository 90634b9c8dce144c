/*
 * Puts a real editor into a real window on top of the service fixture's store and lets tests work
 * it with mouse and key events. open() builds the editor, places its view over the window's
 * content and runs the opening animation; the counters then tell what the editor and the store
 * announced. Animations are moved by finishAnimations(), which advances the clock and ticks the
 * driver, so a test that starts one has to call it before reading frames.
 */
#pragma once

#include "editor/KTEditViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "platform/ui/popover/Popover.h"
#include "platform/ui/view/View.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace tests {

// Counts the editor's requests to be closed, as the tab container receives them.
class DismissRecorder : public QObject, public KTBaseViewControllerDelegate {
public:
    void didDismissController(KTBaseViewController&) override { ++dismissals; }
    int dismissals = 0;
};

// The editor over the whole main window, on a real store in a temporary
// file, with a manual clock driving time and the animations.
class EditorFixture : public ServiceFixture {
protected:
    EditorFixture()
    {
        // The animator takes ownership of the driver; the raw pointer kept for ticking is valid
        // until the destructor sets the driver to null.
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        animationDriver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        auto& center = platform::NotificationCenter::defaultCenter();
        // The callbacks write to counters of this fixture. _observers is the last member, so it is
        // destroyed before the counters are.
        _observers.push_back(center.addObserver(KTUserAddedReminderNotification,
                                                [this](const platform::Notification&) { ++userAdded; }));
        _observers.push_back(center.addObserver(KTUserUpdatedReminderNotification,
                                                [this](const platform::Notification&) { ++userUpdated; }));
        _observers.push_back(center.addObserver(QStringLiteral("com.velmora.KTReminderObjectAddedNotification"),
                                                [this](const platform::Notification&) { ++storeAdded; }));
    }

    ~EditorFixture() override
    {
        // The editor goes first, so it is no longer there to react when the settings are set back.
        // Those are shared by the whole process and would otherwise carry over into the next test.
        // The driver is removed last, after queued work that may still animate has run.
        editor.reset();
        settings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        settings().setShouldUseReturnKeyToSave(false);
        drainMainQueue();
        platform::ui::Animator::shared().setDriver(nullptr);
    }

    static KTSettingsObject& settings() { return KTSettingsObject::sharedSettings(); }

    // The editor on the reminder (a new one for null) in a window of that
    // size and layout mode, shown as the tab container shows it.
    KTEditViewController& open(std::shared_ptr<KTReminderObject> reminder = nullptr,
                               const QSize& windowSize = QSize(480, 640),
                               KTWindowLayoutMode mode = KTWindowLayoutModeMedium)
    {
        // The mode is set before the editor is built, so the editor starts out in it and doesn't
        // have to switch later.
        settings().setWindowLayoutMode(mode);
        window.resize(windowSize);
        window.show();
        window.activateWindow();
        editor = std::make_unique<KTEditViewController>(std::move(reminder), *manager, settings());
        editor->setDelegate(&dismissals);
        KTView& root = *editor->view();
        platform::ui::View::of(*window.contentView()).addSubview(root);
        root.setFrame(QRectF(QPointF(), QSizeF(windowSize)));
        drainMainQueue();
        editor->animateContentInWithAnimation(true);
        // The tab container fades the editor's chrome in.
        editor->container()->setAlpha(1);
        finishAnimations();
        return *editor;
    }

    // Each step advances the clock by 50 ms, ticks the driver at the new time and then runs what
    // that queued, so 12 steps cover 600 ms. Longer or chained animations need more steps.
    void finishAnimations(int steps = 12)
    {
        for (int i = 0; i < steps; ++i) {
            clock.clock().advance(50);
            animationDriver->tick();
            drainMainQueue();
        }
        // Applies pending layout, so frames read after this match the final state.
        editor->view()->layoutSubtreeIfNeeded();
    }

    static QString localized(const char* key) { return platform::Localized(QString::fromLatin1(key)); }

    // A null point stands for the widget's centre. QPointF(0, 0) counts as null too, so the exact
    // top left corner can't be asked for.
    static void click(QWidget& widget, QPointF point = {})
    {
        const QPointF local = point.isNull() ? QPointF(widget.rect().center()) : point;
        const QPointF global = widget.mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
    }

    static void key(QWidget& widget, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QCoreApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QCoreApplication::sendEvent(&widget, &release);
    }

    // Sends one press and release for each UTF-16 unit, so an emoji outside the basic plane
    // arrives as two. The code is the raw character value, which equals Qt's key constant for
    // digits and capitals but not for small letters; the text argument carries what was typed.
    static void type(QWidget& widget, const QString& text)
    {
        for (const QChar character : text) {
            key(widget, character.unicode(), Qt::NoModifier, QString(character));
        }
    }

    // The store's reminders, read back.
    KTReminderArray storedReminders() { return manager->fetchAllReminders(); }

    // The editor's view with a popover's window drawn where it stands over it.
    void saveScreenshot(const QString& name, platform::ui::Popover* popover = nullptr)
    {
        QImage shot = editor->view()->grab().toImage();
        if (popover && popover->window()) {
            QWidget* popup = popover->window();
            // The painter ends with this block, before the image is saved.
            QPainter painter(&shot);
            // The popup is a window of its own with global coordinates, which have to be mapped
            // into the editor's before drawing.
            painter.drawPixmap(editor->view()->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
            // The popover whole, as it may stand partly outside the editor.
            popup->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("window_") + name));
        }
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    ApplicationBundleScope bundle;
    platform::ui::ManualAnimationDriver* animationDriver = nullptr;
    KTWindow window;
    DismissRecorder dismissals;
    std::unique_ptr<KTEditViewController> editor;
    int userAdded = 0;
    int userUpdated = 0;
    int storeAdded = 0;

private:
    std::vector<platform::Registration> _observers;
};

} // namespace tests
