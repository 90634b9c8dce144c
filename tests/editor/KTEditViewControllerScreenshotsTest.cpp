/*
 * Saves images of the editor in a small and a very large window: a new reminder, one with date,
 * repeat and end date, both popovers, and place mode. Each parameter gives the window, the layout
 * mode and the name that ends the file names. The steps build on one another, as the later shots
 * show the reminder that the earlier ones changed. Besides the images, expectRowsInside() checks
 * the geometry once, while date, repeat and end date are on together.
 */
#include "editor/KTEditViewController.h"

#include "model/KTReminderTypes.h"
#include "tests/editor/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

using tests::ReminderBuilder;

// The name ends the image files and also names the test instance, where GoogleTest wants unique,
// non-empty names of letters, digits and underscores; mode0 gives editor_new_mode0.png.
struct ShotCase {
    const char* name;
    QSize window;
    KTWindowLayoutMode mode;
};

class KTEditViewControllerScreenshotsTest : public tests::EditorFixture,
                                            public ::testing::WithParamInterface<ShotCase> {
protected:
    QString shot(const char* what) const
    {
        return QStringLiteral("editor_%1_%2.png").arg(QString::fromLatin1(what), QString::fromLatin1(GetParam().name));
    }

    // Nothing of the rows stands outside the date container or the card.
    void expectRowsInside()
    {
        // The rows may sit at different depths, so container and rows are both mapped to the
        // card's coordinates before they are compared.
        const QRect box(editor->dateContainer()->mapTo(editor->cardView(), QPoint()), editor->dateContainer()->size());
        for (QWidget* row : std::initializer_list<QWidget*>{editor->repeatSelector(), editor->setDateButton(),
                                                             editor->setRepeatButton(), editor->timePicker(),
                                                             editor->dateToggle()}) {
            if (!row->isVisible()) {
                continue;
            }
            const QRect frame(row->mapTo(editor->cardView(), QPoint()), row->size());
            EXPECT_TRUE(box.contains(frame)) << row->metaObject()->className() << " " << frame.x() << ","
                                             << frame.y() << " " << frame.width() << "x" << frame.height();
        }
        EXPECT_LE(editor->cardView()->geometry().right(), editor->view()->width());
    }
};

TEST_P(KTEditViewControllerScreenshotsTest, NewEditingPlaceAndPopovers)
{
    const ShotCase& row = GetParam();
    open(nullptr, row.window, row.mode);
    saveScreenshot(shot("new"));

    std::shared_ptr<KTReminderObject> stored =
        ReminderBuilder().titled(QStringLiteral("Pay the electricity bill before the end of the month")).build();
    stored->setNotes(QStringLiteral("Account number on the last letter.\nTransfer from the joint account."));
    manager->saveReminder(stored, false);
    settle();
    // The local variable hides the fixture's method of the same name, hence this->. The editor
    // gets a copy, so its edits stay off the object read from the store.
    KTEditViewController& screen = open(this->stored(stored->reminderID())->copy(), row.window, row.mode);
    click(*screen.dateToggle());
    finishAnimations();
    screen.onToggleRepeat(KTRepeatTypeMonthly);
    screen._addEndDate();
    finishAnimations();
    expectRowsInside();
    saveScreenshot(shot("editing_date_repeat"));

    click(*screen.setDateButton());
    finishAnimations();
    saveScreenshot(shot("date_popover"), screen.datePopover());
    // The date popover is closed and the queue drained first, so that its going cannot fall into
    // the shot of the repeat popover.
    screen.datePopover()->close();
    tests::drainMainQueue();
    click(*screen.setRepeatButton());
    finishAnimations();
    saveScreenshot(shot("repeat_popover"), screen.customRepeatPopover());
    screen.customRepeatPopover()->close();
    tests::drainMainQueue();
    finishAnimations();
    saveScreenshot(shot("custom_repeat_set"));

    click(*screen.toggleTypeButton());
    finishAnimations();
    screen.reminder()->setLocationName(QStringLiteral("Post office, Main Street"));
    finishAnimations();
    saveScreenshot(shot("place"));
}

INSTANTIATE_TEST_SUITE_P(Modes, KTEditViewControllerScreenshotsTest,
                         ::testing::Values(ShotCase{"mode0", QSize(400, 500), KTWindowLayoutModeSmall},
                                           ShotCase{"mode3", QSize(1280, 900), KTWindowLayoutModeExtraLarge}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
