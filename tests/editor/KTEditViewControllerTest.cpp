#include "editor/KTEditViewController.h"

#include "editor/KTEditSegmentControl.h"
#include "tests/editor/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

namespace {

using tests::ReminderBuilder;

class KTEditViewControllerTest : public tests::EditorFixture {};

TEST_F(KTEditViewControllerTest, ANewReminderOpensOnTheNotesWithTheFocusInTheTitle)
{
    KTEditViewController& screen = open();

    EXPECT_EQ(screen.controllerTitle()->text(), localized("Add_Card_Title"));
    EXPECT_EQ(screen.segmentControl()->selectedSegment(), 0u);
    EXPECT_TRUE(screen.reminderNotes()->isVisible());
    EXPECT_FALSE(screen.checklist()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen.reminderTitle());
    EXPECT_FALSE(screen.dateToggle()->isChecked());
    EXPECT_FALSE(screen.datePicker()->isVisible());
    EXPECT_DOUBLE_EQ(screen.dateContainer()->frame().height(), 44);
    EXPECT_FALSE(screen.toggleTypeButton()->isChecked());
    EXPECT_EQ(screen.toggleTypeButton()->text(), localized("Switch_to_location_Label_Mac"));
    saveScreenshot(QStringLiteral("editor_new_mode1.png"));
}

} // namespace
