/*
 * Checks the editor as a whole: what it opens with, when it saves or refuses to, what Return and
 * Tab do, and how its layout follows the window. The tests open a screen through the fixture, act
 * on its views, then compare the screen, the reminder and the store. settle() comes before a look
 * at the store, and finishAnimations() lets moving parts come to rest. The screen writes straight
 * into the reminder it is given, so a test that needs an untouched original passes in a copy. Two
 * parameterised tests run tables of key presses and of layout modes.
 */
#include "editor/KTEditViewController.h"

#include "cards/KTCardView.h"
#include "editor/KTEditSegmentControl.h"
#include "location/KTLocationPopoverViewController.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSettings.h"
#include "model/KTReminderTypes.h"
#include "platform/ui/text/Font.h"
#include "toolkit/KTFont.h"
#include "tests/editor/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QNmeaPositionInfoSource>

#include <QApplication>
#include <QLabel>
#include <QTextCursor>

namespace {

using platform::ui::View;
using tests::ReminderBuilder;

class KTEditViewControllerTest : public tests::EditorFixture {
protected:
    // A stored reminder, read back from the store as the screens get it.
    std::shared_ptr<KTReminderObject> storedReminder(ReminderBuilder builder)
    {
        // The built object serves to fill the store and to give the ID; callers get what the store
        // returns, after settle() has let the save finish.
        std::shared_ptr<KTReminderObject> reminder = builder.build();
        manager->saveReminder(reminder, false);
        settle();
        return stored(reminder->reminderID());
    }

    // The card's horizontal shake is under way.
    bool isShaking()
    {
        // Looks at up to four moments, 30 ms apart, because a shake passes through zero and a
        // single look could miss it. The clock moves by up to 120 ms, and the first offset found
        // ends the search.
        for (int step = 0; step < 4; ++step) {
            clock.clock().advance(30);
            animationDriver->tick();
            if (editor->cardView()->presentationTranslation().x() != 0) {
                return true;
            }
        }
        return false;
    }
};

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
    EXPECT_EQ(screen.activeReminderType(), KTEditorReminderTypeDate);
    EXPECT_EQ(screen.toggleTypeButton()->text(), localized("Switch_to_location_Label_Mac"));
    saveScreenshot(QStringLiteral("editor_new_mode1.png"));
}

TEST_F(KTEditViewControllerTest, TheSegmentFollowsWhatTheReminderHolds)
{
    struct Case {
        std::optional<QString> notes;
        std::optional<QString> checklist;
        std::uint64_t segment;
    };
    // In these rows the checklist segment opens when there are items and no notes: empty notes
    // count as none, the notes "Fresh" win over a checklist, and an empty checklist leaves the
    // notes segment.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("[ ]Milk"), 1},
        {QString(), QStringLiteral("[x]Milk\n[ ]Eggs"), 1},
        {QStringLiteral("Fresh"), QStringLiteral("[ ]Milk"), 0},
        {std::nullopt, QString(), 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.checklist.value_or(QStringLiteral("(none)")).toStdString());
        std::shared_ptr<KTReminderObject> reminder =
            ReminderBuilder().titled(QStringLiteral("Shop")).withNotes(row.notes).build();
        reminder->setChecklist(row.checklist);
        KTEditViewController& screen = open(reminder);
        EXPECT_EQ(screen.segmentControl()->selectedSegment(), row.segment);
        EXPECT_EQ(screen.checklist()->isVisible(), row.segment == 1);
        EXPECT_EQ(screen.reminderNotes()->isVisible(), row.segment == 0);
    }
    // The checklist edits its items.
    EXPECT_FALSE(editor->checklist()->readOnly());
}

TEST_F(KTEditViewControllerTest, AReminderWithALatitudeOpensInPlaceMode)
{
    // A latitude other than 0 is enough for place mode, here with a longitude of 0. The place
    // label still shows its prompt, since no name was given.
    KTEditViewController& screen = open(ReminderBuilder().titled(QStringLiteral("Post")).at(52.52, 0).build());

    EXPECT_EQ(screen.activeReminderType(), KTEditorReminderTypePlace);
    EXPECT_TRUE(screen.toggleTypeButton()->isChecked());
    EXPECT_EQ(screen.toggleTypeButton()->text(), localized("Switch_to_date_Label_Mac"));
    EXPECT_DOUBLE_EQ(screen.dateContainer()->frame().height(), 110);
    EXPECT_DOUBLE_EQ(screen.onADateLabel()->frame().height(), 0);
    EXPECT_FALSE(screen.dateToggle()->isVisible());
    EXPECT_TRUE(screen.locationLabel()->isVisible());
    EXPECT_EQ(screen.selectedLocationLabel()->text(), localized("Location_selection_label"));
    EXPECT_TRUE(screen.setLocationButton()->isEnabled());
    saveScreenshot(QStringLiteral("editor_place_mode1.png"));
}

TEST_F(KTEditViewControllerTest, ThePlaceButtonOpensTheLocationPickerWhichWritesThePlace)
{
    // Location access granted, and a receiver that has no fix yet.
    platform::location::LocationSettings::storeAuthorizationStatus(platform::location::AuthorizationStatus::Authorized);
    // The factory supplies a source that reads from an empty buffer: it runs but delivers no
    // position, so the test depends on no real receiver. The buffer belongs to the source and the
    // source to parent, so nothing here has to delete them.
    platform::location::LocationManager::setSourceFactory([](QObject* parent) {
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, parent);
        auto* silent = new QBuffer(source);
        silent->open(QIODevice::ReadOnly);
        source->setDevice(silent);
        return source;
    });
    KTEditViewController& screen =
        open(ReminderBuilder().titled(QStringLiteral("Post")).at(52.52437, 13.41053).build());
    screen.reminder()->setLocationName(QStringLiteral("Berlin"));
    screen.reminder()->setLocationActivationRadius(150);

    click(*screen.setLocationButton());
    finishAnimations();
    ASSERT_TRUE(screen.locationPopover());
    auto* picker = dynamic_cast<KTLocationPopoverViewController*>(screen.locationController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(screen.locationPopover()->contentSize(), QSizeF(340, 390));
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral("Berlin"));

    // The picker writes straight into the editor's reminder, and the place row follows.
    picker->slider()->setValue(700);
    EXPECT_EQ(screen.reminder()->locationActivationRadius(), 700u);
    picker->_didClearLocation();
    EXPECT_EQ(screen.reminder()->locationLatitude(), 0);
    EXPECT_EQ(screen.selectedLocationLabel()->text(), localized("Location_selection_label"));

    // Closing the popover releases picker and popover; opening again makes new ones.
    screen.locationPopover()->close();
    finishAnimations();
    EXPECT_FALSE(screen.locationPopover());
    EXPECT_FALSE(screen.locationController());
    click(*screen.setLocationButton());
    finishAnimations();
    EXPECT_TRUE(screen.locationController());
    // The factory is set for the whole class, so it is emptied here; otherwise the silent source
    // would serve later tests in the same process.
    platform::location::LocationManager::setSourceFactory({});
}

TEST_F(KTEditViewControllerTest, SaveIsRefusedWithAShakeWithoutATitleOrWithoutAWholePlace)
{
    KTEditViewController& screen = open();
    click(*screen.rightButton());
    EXPECT_TRUE(isShaking());
    EXPECT_EQ(dismissals.dismissals, 0);

    // A place reminder needs a name and both coordinates.
    screen.reminderTitle()->setString(QStringLiteral("Post"));
    click(*screen.toggleTypeButton());
    finishAnimations();
    // Title and both coordinates are filled in, so what is lacking now is the name alone, and the
    // second refusal must come from it. finishAnimations() ran after the first shake, so
    // isShaking() has to find a new one.
    screen.reminder()->setLocationLatitude(52.52);
    screen.reminder()->setLocationLongitude(13.4);
    click(*screen.rightButton());
    EXPECT_TRUE(isShaking());
    settle();
    EXPECT_TRUE(storedReminders().empty());
    EXPECT_EQ(dismissals.dismissals, 0);
    EXPECT_EQ(userAdded, 0);

    // With the name it saves.
    screen.reminder()->setLocationName(QStringLiteral("Post office"));
    EXPECT_EQ(screen.selectedLocationLabel()->text(), QStringLiteral("Post office"));
    click(*screen.rightButton());
    settle();
    ASSERT_EQ(storedReminders().size(), 1u);
    EXPECT_EQ(storedReminders().front()->locationActivationRadius(), 150u);
}

TEST_F(KTEditViewControllerTest, SavingANewReminderStoresItOnceAnnouncesItOnceAndCloses)
{
    KTEditViewController& screen = open();
    type(*screen.reminderTitle(), QStringLiteral("Milk"));
    // Save pressed twice, then the save command and Return while the card leaves.
    settings().setShouldUseReturnKeyToSave(true);
    // Four requests to save arrive with no settle() between them, so the later ones reach an
    // editor that is already saving or leaving. Only one may count: one record, one step on each
    // counter and one dismissal.
    click(*screen.rightButton());
    click(*screen.rightButton());
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("com.velmora.KTSaveCardMenuActionNotification"));
    key(*screen.reminderTitle(), Qt::Key_Return);
    settle();

    const KTReminderArray reminders = storedReminders();
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders.front()->title(), QStringLiteral("Milk"));
    EXPECT_EQ(reminders.front()->created_date(), KTDate::now());
    EXPECT_EQ(userAdded, 1);
    EXPECT_EQ(storeAdded, 1);
    EXPECT_EQ(dismissals.dismissals, 1);
}

TEST_F(KTEditViewControllerTest, SavingAStoredReminderUpdatesItAndClosingLeavesItAsItWas)
{
    const std::shared_ptr<KTReminderObject> original =
        storedReminder(ReminderBuilder().titled(QStringLiteral("Call Anna")).withNotes(QStringLiteral("At six")));

    // Close after editing: neither the store nor the record the screens hold change.
    KTEditViewController& closing = open(original->copy());
    EXPECT_EQ(closing.controllerTitle()->text(), localized("Edit_Card_Title"));
    type(*closing.reminderTitle(), QStringLiteral(" back"));
    click(*closing.dateToggle());
    click(*closing.leftButton());
    settle();
    EXPECT_EQ(dismissals.dismissals, 1);
    EXPECT_EQ(original->title(), QStringLiteral("Call Anna"));
    EXPECT_FALSE(original->start_date());
    EXPECT_EQ(stored(original->reminderID())->title(), QStringLiteral("Call Anna"));

    KTEditViewController& saving = open(original->copy());
    saving.reminderTitle()->setString(QStringLiteral("Call Anna back"));
    click(*saving.rightButton());
    settle();
    // The count is 1 after both editors, so closing the first one with its changed title and date
    // announced no update.
    EXPECT_EQ(userUpdated, 1);
    EXPECT_EQ(storedReminders().size(), 1u);
    EXPECT_EQ(stored(original->reminderID())->title(), QStringLiteral("Call Anna back"));
    EXPECT_EQ(stored(original->reminderID())->notes(), QStringLiteral("At six"));
    // The record that follows the store hears of the save.
    EXPECT_EQ(original->title(), QStringLiteral("Call Anna back"));
}

// One key press and its outcome. With returnSaves on, plain Return saves and Return with Shift
// breaks the line; with it off, Return breaks the line. The title is the exception: there a Return
// that does not save does nothing. No row has both saves and lineBreak true.
struct ReturnCase {
    bool returnSaves;
    const char* view;
    bool shift;
    bool saves;
    bool lineBreak;
};

class KTEditViewControllerReturnTest : public tests::EditorFixture, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(KTEditViewControllerReturnTest, ReturnSavesOrBreaksTheLineAsTheSettingAndTheViewSay)
{
    const ReturnCase& row = GetParam();
    settings().setShouldUseReturnKeyToSave(row.returnSaves);
    std::shared_ptr<KTReminderObject> reminder = ReminderBuilder().titled(QStringLiteral("Milk")).build();
    // view is a C string, so == on it would compare addresses; QLatin1String compares the letters.
    const bool checklist = QLatin1String(row.view) == QLatin1String("checklist");
    if (checklist) {
        // With items and no notes the editor opens on the checklist segment, so the checklist is
        // visible and can take the focus.
        reminder->setChecklist(QStringLiteral("[ ]Milk"));
    }
    KTEditViewController& screen = open(reminder);
    platform::ui::TextView& view = QLatin1String(row.view) == QLatin1String("title") ? *screen.reminderTitle()
                                   : checklist                                       ? *screen.checklist()->textView()
                                                                                     : *screen.reminderNotes();
    view.setFocus();
    // With the caret at the end, a break becomes the last character, which is why the check below
    // can simply add it to the old text.
    view.moveCursor(QTextCursor::End);
    const QString before = view.string();
    key(view, Qt::Key_Return, row.shift ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\r"));
    settle();

    // The reminder was built but never saved, so the store starts empty and a count of 1 can come
    // only from this Return.
    EXPECT_EQ(storedReminders().size(), row.saves ? 1u : 0u);
    EXPECT_EQ(dismissals.dismissals, row.saves ? 1 : 0);
    EXPECT_EQ(view.string(), row.lineBreak ? before + u'\n' : before);
}

// The title takes no line breaks; the checklist takes them as the notes do.
INSTANTIATE_TEST_SUITE_P(
    Keys, KTEditViewControllerReturnTest,
    ::testing::Values(ReturnCase{true, "title", false, true, false}, ReturnCase{true, "notes", false, true, false},
                      ReturnCase{true, "checklist", false, true, false}, ReturnCase{true, "title", true, false, false},
                      ReturnCase{true, "notes", true, false, true}, ReturnCase{true, "checklist", true, false, true},
                      ReturnCase{false, "title", false, false, false}, ReturnCase{false, "notes", false, false, true},
                      ReturnCase{false, "checklist", false, false, true},
                      ReturnCase{false, "notes", true, false, true}));

// Expected numbers for one window. margin is the gap above the title and also between title and
// date container; inset is the title's distance from either side. The container uses half the
// inset: 36 puts it at 18, and 48 at 24. Notes and checklist share notesPoints.
struct LayoutCase {
    QSize window;
    KTWindowLayoutMode mode;
    double margin;
    double inset;
    double titlePoints;
    double notesPoints;
};

class KTEditViewControllerLayoutTest : public tests::EditorFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(KTEditViewControllerLayoutTest, MarginsInsetsAndFontsFollowTheLayoutModeAndTheWidth)
{
    const LayoutCase& row = GetParam();
    KTEditViewController& screen = open(nullptr, row.window, row.mode);
    // The frames are held as QRectF, whose right() and bottom() are the true edges; those of a
    // QRect lie one less, and the gaps would be off by 1.
    const QRectF content = screen.scrollContentView()->frame();
    const QRectF title = screen.reminderTitle()->frame();
    const QRectF box = screen.dateContainer()->frame();
    EXPECT_DOUBLE_EQ(title.top(), row.margin);
    EXPECT_DOUBLE_EQ(title.left(), row.inset);
    EXPECT_DOUBLE_EQ(content.width() - title.right(), row.inset);
    EXPECT_DOUBLE_EQ(box.top() - title.bottom(), row.margin);
    EXPECT_DOUBLE_EQ(box.left(), row.inset / 2);
    EXPECT_DOUBLE_EQ(content.width() - box.right(), row.inset / 2);
    EXPECT_DOUBLE_EQ(platform::ui::Font::size(screen.reminderTitle()->font()), row.titlePoints);
    EXPECT_DOUBLE_EQ(platform::ui::Font::size(screen.reminderNotes()->font()), row.notesPoints);
    EXPECT_DOUBLE_EQ(platform::ui::Font::size(screen.checklist()->textView()->font()), row.notesPoints);

    // The card follows the window: at most 400 wide (576 in the widest mode), the rows' width with it.
    const double cardWidth = screen.cardView()->frame().width();
    // The four windows give 360, 400, 400 and 576: 400 less 40 stays under the limit, 470 less 40
    // and 600 less 80 are cut to 400, and 1280 less 40 is cut to 576.
    EXPECT_DOUBLE_EQ(cardWidth, row.mode == KTWindowLayoutModeExtraLarge
                                    ? std::min(576.0, row.window.width() - 40.0)
                                    : std::min(row.mode == KTWindowLayoutModeLarge ? row.window.width() - 80.0
                                                                                   : row.window.width() - 40.0,
                                               400.0));
    // The selector gets what the card leaves after 218: 142 for a card of 360, 182 for 400 and 358
    // for 576.
    EXPECT_DOUBLE_EQ(screen.repeatSelector()->frame().width(), std::ceil(cardWidth - 218));
    // A new layout mode while the editor is open applies its margins at once.
    const bool toExtraLarge = row.mode != KTWindowLayoutModeExtraLarge;
    // The new mode must have other numbers than the old one, so the widest row goes to small and
    // the other rows go to the widest.
    settings().setWindowLayoutMode(toExtraLarge ? KTWindowLayoutModeExtraLarge : KTWindowLayoutModeSmall);
    screen.view()->layoutSubtreeIfNeeded();
    EXPECT_DOUBLE_EQ(screen.reminderTitle()->frame().top(), toExtraLarge ? 40 : 26);
    EXPECT_DOUBLE_EQ(screen.dateContainer()->frame().left(), toExtraLarge ? 24 : 18);
    // Put back so that the last check meets the fonts and widths of this row and not those of the
    // mode just tried.
    settings().setWindowLayoutMode(row.mode);
    screen.view()->layoutSubtreeIfNeeded();

    // Nothing of the title sticks out of the card at this font.
    EXPECT_LE(screen.reminderTitle()->mapTo(screen.cardView(), QPoint(screen.reminderTitle()->width(), 0)).x(),
              screen.cardView()->width());
}

INSTANTIATE_TEST_SUITE_P(Modes, KTEditViewControllerLayoutTest,
                         ::testing::Values(LayoutCase{QSize(400, 560), KTWindowLayoutModeSmall, 26, 36, 24, 12},
                                           LayoutCase{QSize(470, 600), KTWindowLayoutModeMedium, 26, 36, 24, 12},
                                           LayoutCase{QSize(600, 700), KTWindowLayoutModeLarge, 26, 36, 26, 13},
                                           LayoutCase{QSize(1280, 900), KTWindowLayoutModeExtraLarge, 40, 48, 26, 13}));

TEST_F(KTEditViewControllerTest, TypingFortyLinesOfNotesKeepsTheCaretInView)
{
    KTEditViewController& screen = open();
    KTTextView& notes = *screen.reminderNotes();
    notes.setFocus();
    for (int line = 1; line <= 40; ++line) {
        type(notes, QStringLiteral("Line %1").arg(line));
        key(notes, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    finishAnimations();

    // Without a scroll the caret checks below could pass for a text that simply fits, so an offset
    // above 0 is asked for first.
    EXPECT_GT(screen.scrollOffset(), 0);
    const QRect caret = notes.cursorRect();
    // cursorRect() counts from the text's viewport, so the point is mapped to the scroll view
    // first. The caret's bottom edge is tested at the end of the text, and its top edge at the
    // start.
    const QPoint caretInScroll = notes.viewport()->mapTo(screen.scrollView(), caret.bottomLeft());
    EXPECT_GE(caretInScroll.y(), 0);
    EXPECT_LE(caretInScroll.y(), screen.scrollView()->height());
    saveScreenshot(QStringLiteral("editor_long_notes_mode1.png"));

    // Back at the first line, the view scrolls up to it.
    notes.moveCursor(QTextCursor::Start);
    finishAnimations();
    const QPoint firstLine = notes.viewport()->mapTo(screen.scrollView(), notes.cursorRect().topLeft());
    EXPECT_GE(firstLine.y(), 0);
    EXPECT_LE(firstLine.y(), screen.scrollView()->height());
}

TEST_F(KTEditViewControllerTest, TabMovesAlongTheKeyViewsOfTheMode)
{
    KTEditViewController& screen = open();
    key(*screen.reminderTitle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.dateToggle());
    // With the date off, the notes follow the switch; with it on, the date field.
    screen.shouldSelectNextKeyView();
    EXPECT_EQ(QApplication::focusWidget(), screen.reminderNotes());
    click(*screen.dateToggle());
    // The focus was last seen on the notes, so it is put on the switch by hand; the next step must
    // start from there.
    screen.dateToggle()->setFocus();
    screen.shouldSelectNextKeyView();
    EXPECT_EQ(QApplication::focusWidget(), screen.datePicker());
}

} // namespace

namespace {

TEST_F(KTEditViewControllerTest, TheChecklistSegmentEditsTheRemindersChecklist)
{
    std::shared_ptr<KTReminderObject> reminder = ReminderBuilder().titled(QStringLiteral("Shop")).build();
    reminder->setChecklist(QStringLiteral("[ ]Milk\n[x]Eggs"));
    KTEditViewController& screen = open(reminder);
    ASSERT_EQ(screen.segmentControl()->selectedSegment(), 1);
    KTChecklistTextView& checklist = *screen.checklist();

    click(*checklist.checkmarks()[0]);
    EXPECT_EQ(reminder->checklist(), QStringLiteral("[x]Milk\n[x]Eggs"));
    platform::ui::TextView& text = *checklist.textView();
    // An empty selection at the end places the caret after Eggs. Return then opens a new item,
    // which starts unchecked, and Tea is typed into it. This needs the setting that saves on
    // Return to be off, or the key would save instead.
    text.setSelectedRange({text.string().size(), 0});
    key(text, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    type(text, QStringLiteral("Tea"));
    EXPECT_EQ(reminder->checklist(), QStringLiteral("[x]Milk\n[x]Eggs\n[ ]Tea"));
    EXPECT_TRUE(storedReminders().empty()) << "stored only on Save";

    // The control grows with its lines, inside the card.
    finishAnimations();
    const QRect box = checklist.geometry();
    // The last checkmark must end inside the control: one that failed to grow for the line with
    // Tea would cut it off.
    EXPECT_GE(box.height(), checklist.checkmarks().back()->geometry().bottom());
    EXPECT_GT(checklist.textView()->width(), 150);
    saveScreenshot(QStringLiteral("editor_checklist_mode1.png"));
}

} // namespace
