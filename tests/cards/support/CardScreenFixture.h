#pragma once

#include "cards/KTCardViewController.h"
#include "cards/KTSnoozeMenu.h"
#include "cards/KTStackView.h"
#include "cards/KTStackViewItem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "platform/ui/events/UndoManager.h"
#include "platform/ui/view/View.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWheelEvent>

#include <chrono>
#include <vector>

namespace tests {

// The card screen in the main window of a given size, on a real store in a
// temporary file, with a manual clock driving time and the animations.
class CardScreenFixture : public ServiceFixture {
protected:
    CardScreenFixture()
    {
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        animationDriver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
        // As in full screen, so that the wide layouts fit.
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    ~CardScreenFixture() override
    {
        screen.reset();
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        drainMainQueue();
        platform::ui::Animator::shared().setDriver(nullptr);
    }

    // Stores an active (due) reminder; earlier ones get the higher rank, so they lie on top.
    std::shared_ptr<KTReminderObject> store(const QString& title, ReminderBuilder builder = ReminderBuilder())
    {
        const KTDate due = at(-kHour);
        std::shared_ptr<KTReminderObject> reminder =
            builder.titled(title).startingAt(due).dueAt(due).firingAt(due).build();
        reminder->setRank(100 - std::int64_t(++_stored));
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    // The screen in a window of that size and layout mode, its view where the
    // tab container puts it (right of the window's 80-point band), loaded
    // and shown, then fetched.
    KTCardViewController& open(const QSizeF& windowSize = {400, 478}, KTWindowLayoutMode mode = KTWindowLayoutModeSmall)
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(mode);
        screen = std::make_unique<KTCardViewController>(*manager, sync, KTSettingsObject::sharedSettings());
        KTView& root = *screen->view();
        platform::ui::View::of(*window.contentView()).addSubview(root);
        window.resize(windowSize.toSize());
        window.show();
        root.setFrame(QRectF(kBand, 0, windowSize.width() - kBand, windowSize.height()));
        screen->fetchData();
        finishAnimations();
        return *screen;
    }

    void resizeWindow(const QSizeF& windowSize, KTWindowLayoutMode mode)
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(mode);
        window.resize(windowSize.toSize());
        screen->view()->setFrame(QRectF(kBand, 0, windowSize.width() - kBand, windowSize.height()));
        drainMainQueue();
        screen->updateViewsForWindowResize();
        finishAnimations();
    }

    // Steps the manual clock by 50 ms at a time through the running
    // animations, with the real-time delays the stack view waits between them.
    void finishAnimations(int steps = 20)
    {
        for (int i = 0; i < steps; ++i) {
            clock.clock().advance(50);
            animationDriver->tick();
            drainMainQueue();
        }
        screen->view()->layoutSubtreeIfNeeded();
    }

    // Lets the stack view's short real-time delays pass and all animations end.
    void settleStack()
    {
        for (int round = 0; round < 4; ++round) {
            runFor(std::chrono::milliseconds(70));
            finishAnimations();
        }
        settle();
    }

    KTStackView& stack() { return *screen->stackView(); }
    KTStackViewItem& card(unsigned index)
    {
        return *qobject_cast<KTStackViewItem*>(stack().stackViews()[index]->stackNode().hostWidget());
    }
    QString topTitle() { return titleAt(0); }
    QString titleAt(std::size_t index)
    {
        return index < screen->reminders().size() ? screen->reminders()[index]->title().value_or(QString()) : QString();
    }
    QStringList listTitles()
    {
        QStringList titles;
        for (const auto& reminder : screen->reminders()) {
            titles << reminder->title().value_or(QString());
        }
        return titles;
    }
    QStringList storedActiveTitles()
    {
        QStringList titles;
        for (const auto& reminder : manager->fetchAllActiveRemindersWithDefaultSort(true)) {
            titles << reminder->title().value_or(QString());
        }
        return titles;
    }

    platform::ui::UndoManager& undoManager() { return platform::ui::UndoManager::forWidget(*screen->view()); }

    // One wheel event on the stack; phase-less events are a touchpad as X11 delivers it.
    void wheel(QPointF pixels, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        KTStackView& target = stack();
        const QPointF position = target.rect().center();
        QWheelEvent event(position, target.mapToGlobal(position), pixels.toPoint(), pixels.toPoint(), Qt::NoButton,
                          Qt::NoModifier, phase, true);
        QCoreApplication::sendEvent(&target, &event);
    }

    // A touchpad swipe that moves the card by the travel, in 10-point steps
    // after 19 points that only start it, then lifts the fingers.
    void swipe(QPointF travel, bool phased)
    {
        const double distance = std::max(std::abs(travel.x()), std::abs(travel.y()));
        const QPointF unit = travel / distance;
        if (phased) {
            wheel({}, Qt::ScrollBegin);
        }
        const Qt::ScrollPhase changed = phased ? Qt::ScrollUpdate : Qt::NoScrollPhase;
        wheel(unit * 19, changed);
        double moved = 0;
        while (moved < distance) {
            const double step = std::min(10.0, distance - moved);
            wheel(unit * step, changed);
            moved += step;
        }
        if (phased) {
            wheel({}, Qt::ScrollEnd);
        } else {
            // The gesture ends once no event has come for a while.
            clock.clock().advance(250);
            runUntil([this] { return stack().gestureDistance() == 0; }, std::chrono::seconds(2));
        }
    }

    // The screen's view, with a pop-up window (a menu, a popover) drawn where it stands over it.
    void saveScreenshot(const QString& name, QWidget* popup = nullptr)
    {
        const QString directory = QCoreApplication::applicationDirPath();
        QImage shot = screen->view()->grab().toImage();
        if (popup) {
            QPainter painter(&shot);
            painter.drawPixmap(screen->view()->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
        }
        shot.save(QDir(directory).filePath(name));
    }

    static constexpr double kBand = 80;

    ApplicationBundleScope bundle;
    platform::ui::ManualAnimationDriver* animationDriver = nullptr;
    std::shared_ptr<RecordingCloudKitManager> sync = std::make_shared<RecordingCloudKitManager>();
    KTWindow window;
    std::unique_ptr<KTCardViewController> screen;

private:
    int _stored = 0;
};

} // namespace tests
