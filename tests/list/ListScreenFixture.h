/*
 * Puts a list controller into a real window and drives it with synthetic mouse events, while time
 * and animations are advanced by hand. A test stores reminders, calls open() to build, place and
 * load the controller, acts on rows by index and reads the outcome through rowTexts() or a
 * screenshot. Resizing, opening and dragging end with settleList(), whereas mouse() and clickRow()
 * leave that to the caller. table() and the helpers built on it dereference the current
 * controller, so open() has to come first.
 */
#pragma once

#include "list/KTListViewController.h"
#include "list/KTTableHeaderCell.h"
#include "list/KTTableViewCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/table/TableView.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"
#include "tests/support/UserInput.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <variant>

namespace tests {

// The list screen in a window of the tab container's shape (an 80-point
// toolbar on the left), on a real store, a manual clock at 10 March 2026,
// 10:00, and manual animations.
class ListScreenFixture : public ServiceFixture {
protected:
    static constexpr double kToolbarWidth = 80;

    ListScreenFixture()
    {
        // The Animator takes ownership of the driver, so the raw pointer is taken before the move.
        // It stays usable until the destructor replaces the driver.
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        animationDriver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
        // As in full screen, so that the wide layouts fit.
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.resize(1000, 700);
        window.show();
    }

    ~ListScreenFixture() override
    {
        // The controller goes while its window and the driver still exist, and the drain then runs
        // what is left on the main queue. The shared Animator outlives the test, so its driver is
        // removed last.
        list.reset();
        drainMainQueue();
        platform::ui::Animator::shared().setDriver(nullptr);
    }

    void resizeWindow(QSizeF size)
    {
        window.resize(size.toSize());
        if (list) {
            // The frame is set by hand to leave the toolbar's strip free: in a window of 1000 by
            // 700 the list starts at x = 80 and is 920 wide. With no controller open, only the
            // window changes, and open() later reads its size.
            list->view()->setFrame(QRectF(kToolbarWidth, 0, size.width() - kToolbarWidth, size.height()));
            list->updateViewsForWindowResize();
            settleList();
        }
    }

    std::shared_ptr<KTReminderObject> store(ReminderBuilder builder)
    {
        auto reminder = builder.build();
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }
    std::shared_ptr<KTReminderObject> storeDue(const QString& title, KTDate fire)
    {
        return store(ReminderBuilder().titled(title).startingAt(fire).dueAt(fire).firingAt(fire));
    }
    std::shared_ptr<KTReminderObject> storeUndated(const QString& title)
    {
        return store(ReminderBuilder().titled(title));
    }

    template <class Controller = KTListViewController> Controller& open(KTListTableType type = KTListTableTypeUpcoming)
    {
        auto made = std::make_unique<Controller>(type, *manager);
        Controller& opened = *made;
        // This destroys the controller of an earlier open(), so references to that one end here.
        // `opened` stays valid because the move hands over the pointer, not the object.
        list = std::move(made);
        KTView& view = *list->view();
        platform::ui::View::of(*window.contentView()).addSubview(view);
        const QSizeF size = window.size();
        view.setFrame(QRectF(kToolbarWidth, 0, size.width() - kToolbarWidth, size.height()));
        list->updateViewsForWindowResize();
        // As the shell does when the list tab opens.
        list->fetchData();
        settleList();
        return opened;
    }

    // Lets the grouping queue answer, the main queue apply it and animations end.
    void settleList()
    {
        // Applying a result can queue more work or start an animation, so one round may not be
        // enough. The steps move the clock by 10 × 50 = 500 a pass, 1,500 a call, which matters
        // for reminders due close to the current time.
        for (int pass = 0; pass < 3; ++pass) {
            runFor(std::chrono::milliseconds(5));
            drainMainQueue();
            for (int step = 0; step < 10; ++step) {
                clock.clock().advance(50);
                animationDriver->tick();
            }
            drainMainQueue();
            platform::ui::View::of(*window.contentView()).layoutSubtreeIfNeeded();
        }
    }

    platform::ui::TableView& table() { return *list->_activeTableView(); }

    // Headings as "# heading", reminders by title, in row order.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const KTListRow& row : list->rows()) {
            if (const auto* heading = std::get_if<QString>(&row)) {
                texts << QStringLiteral("# ") + *heading;
            } else {
                texts << std::get<std::shared_ptr<KTReminderObject>>(row)->title().value_or(QString());
            }
        }
        return texts;
    }

    void mouse(QEvent::Type type, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons held after the event: none on a release, the left one for a press
        // or a move during a drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, table().mapToGlobal(position), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&table(), &event);
    }
    QPointF centreOf(int row) { return table().rectOfRow(row).center(); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, centreOf(row), modifiers);
        mouse(QEvent::MouseButtonRelease, centreOf(row), modifiers);
    }

    // A press on the row, a drag to the gap above the target row, and the drop.
    void dragRow(int row, int gapAbove)
    {
        mouse(QEvent::MouseButtonPress, centreOf(row));
        mouse(QEvent::MouseMove, centreOf(row) + QPointF(0, 12));
        // The drop point lies 3 points inside a row's edge. With four rows, gapAbove 2 aims just
        // below the top of row 2, while gapAbove 4 has no row of its own and aims just above the
        // bottom of row 3.
        const QPointF gap = gapAbove < table().numberOfRows()
                                ? table().rectOfRow(gapAbove).topLeft() + QPointF(20, 3)
                                : table().rectOfRow(gapAbove - 1).bottomLeft() + QPointF(20, -3);
        mouse(QEvent::MouseMove, gap);
        mouse(QEvent::MouseButtonRelease, gap);
        settleList();
    }

    void saveScreenshot(const QString& name)
    {
        platform::ui::View::of(*window.contentView()).layoutSubtreeIfNeeded();
        const QImage shot = window.grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    ApplicationBundleScope bundle;
    platform::ui::ManualAnimationDriver* animationDriver = nullptr;
    KTWindow window;
    std::unique_ptr<KTListViewController> list;
};

} // namespace tests
