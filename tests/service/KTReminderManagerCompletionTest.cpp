/*
 * Drives the reminder manager through completing, snoozing and undoing, then looks the records up
 * again by identifier to see what was stored. A test builds a reminder, saves it, calls the
 * manager and settles before it reads the store. Completing a series splits off a history record
 * while the series moves on or is deleted, and undo takes that history record to bring the earlier
 * state back. The clock and the shared settings carry over between the cases of a table, so the
 * loops set the clock again for each case and the snooze setting is put back at the end.
 */
#include "tests/service/support/ServiceFixture.h"

#include <QDateTime>

using tests::ReminderBuilder;

namespace {

// Now is Tuesday 10 March 2026, 10:00 in Europe/Berlin (09:00 UTC).
class KTReminderManagerCompletionTest : public tests::ServiceFixture {
protected:
    // 09:00 in Berlin, one hour before now, so a reminder due then is already overdue when a test
    // begins.
    static constexpr std::int64_t kToday0900 = kNow - kHour;

    // Stores a daily series that began yesterday at 09:00 and is due, with its alert, today at
    // 09:00. Callers go on changing the returned object before they complete it, without a second
    // save.
    std::shared_ptr<KTReminderObject> storedDaily(const QString& title)
    {
        const auto reminder = ReminderBuilder()
                                  .titled(title)
                                  .startingAt(at(-kDay - kHour))
                                  .dueAt(KTDate(kToday0900))
                                  .firingAt(KTDate(kToday0900))
                                  .repeating(KTRepeatTypeDaily)
                                  .build();
        // One ticked item, one open item and one with the mark inside its text. The last tells a
        // reset of the leading marks from a plain replacement of each "[x]", which would damage
        // the note.
        reminder->setChecklist(QStringLiteral("[x] milk\n[ ] eggs\n[ ] note [x] inside"));
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    // Returns the record the manager passes to its completion: a separate history entry for a
    // series, the reminder itself when it does not repeat.
    std::shared_ptr<KTReminderObject> complete(const std::shared_ptr<KTReminderObject>& reminder)
    {
        std::shared_ptr<KTReminderObject> handedBack;
        // The lambda writes to a local by reference, which holds only because the callback runs
        // before the call returns. A later callback would write to a variable that no longer
        // exists.
        manager->completeReminder(reminder, [&](const auto& record) { handedBack = record; });
        EXPECT_TRUE(handedBack) << "the completion runs before completeReminder returns";
        settle();
        return handedBack;
    }
};

} // namespace

TEST_F(KTReminderManagerCompletionTest, CompletingADailyReminderLeavesHistoryAndMovesToTomorrow)
{
    setICloud(true);
    const auto daily = storedDaily(QStringLiteral("Water plants"));
    daily->setShareURL(QStringLiteral("https://share.example/w"));
    // A rank other than 0 is needed here, or the later check that the series goes back to 0 would
    // prove nothing.
    daily->setRank(4);

    const auto history = complete(daily);

    ASSERT_NE(history, daily);
    // The suffix is the time of completion in UTC: 10:00 in Berlin is 09:00 +0000. The due time
    // would have read 08:00:00.
    EXPECT_EQ(history->reminderID(), *daily->reminderID() + "+2026-03-10 09:00:00 +0000");
    EXPECT_EQ(history->completed_date(), KTDate(kNow));
    EXPECT_FALSE(history->shareURL()) << "a history entry does not take the series' share";
    const auto storedHistory = stored(history->reminderID());
    ASSERT_TRUE(storedHistory);
    // The history entry keeps the occurrence that was completed, today at 09:00, while the series
    // below has moved on to tomorrow.
    EXPECT_EQ(storedHistory->onGetDueDate(), KTDate(kToday0900));

    const auto series = stored(daily->reminderID());
    EXPECT_EQ(series->onGetDueDate(), KTDate(kToday0900 + kDay));
    EXPECT_EQ(series->fire_date(), KTDate(kToday0900 + kDay));
    EXPECT_EQ(series->checklist(), QStringLiteral("[ ] milk\n[ ] eggs\n[ ] note [x] inside"));
    EXPECT_EQ(series->rank(), 0);
    EXPECT_FALSE(series->completed_date());
    // The list is compared whole, so storing and completing make two cloud calls between them and
    // the history entry adds none. iCloud has to be switched on before the reminder is stored for
    // the first call to be recorded.
    EXPECT_EQ(cloud->calls(), (QStringList{"save Water plants", "update Water plants"}));

    // Undo is given the history entry, not the series, and has to find the way back to the series
    // from it.
    manager->undoCompletionForReminder(history);
    settle();
    EXPECT_FALSE(stored(history->reminderID())) << "undo deletes the history entry";
    const auto restored = stored(daily->reminderID());
    EXPECT_EQ(restored->onGetDueDate(), KTDate(kToday0900));
    EXPECT_EQ(restored->fire_date(), KTDate(kToday0900));
    // With its alert back at 09:00 the series is due again. A history entry left behind as an open
    // reminder would make this two.
    EXPECT_EQ(manager->fetchAllActiveRemindersWithDefaultSort(true).size(), 1u);
}

TEST_F(KTReminderManagerCompletionTest, TheNextDateIsMeasuredFromTheDueDateOrFromNow)
{
    struct Case {
        const char* name;
        std::int64_t now;
        std::optional<KTDate> snoozedTo;
        std::optional<KTDate> endDate;
        std::optional<KTDate> nextDue; // nothing: the series ends and the reminder is deleted
    };
    // The due date is the base, not the clock or the alert. Completed at 08:00, the reminder still
    // goes to tomorrow 09:00 and not to today's 09:00; snoozed until 12:00, it goes to tomorrow
    // 09:00 as well. An end date of 08:00 today leaves no next occurrence, but one exactly on
    // tomorrow 09:00 still allows it, so the end is inclusive.
    const Case cases[] = {
        {"after the due time", kNow, std::nullopt, std::nullopt, KTDate(kToday0900 + kDay)},
        {"before the due time", kToday0900 - kHour, std::nullopt, std::nullopt, KTDate(kToday0900 + kDay)},
        {"while snoozed", kNow, KTDate(kNow + 2 * kHour), std::nullopt, KTDate(kToday0900 + kDay)},
        {"end date passed", kNow, std::nullopt, KTDate(kToday0900 - kHour), std::nullopt},
        {"end date on the next occurrence", kNow, std::nullopt, KTDate(kToday0900 + kDay), KTDate(kToday0900 + kDay)},
    };
    for (const Case& c : cases) {
        // The previous case may have left the clock at 08:00. Storing happens at the same moment
        // in each case, and the case's own time applies from the completion on.
        clock.clock().setNow(kNow);
        const auto daily = storedDaily(QString::fromLatin1(c.name));
        daily->setEnd_date(c.endDate);
        if (c.snoozedTo) {
            // This moves the alert alone; the due date stays at 09:00, which is what the snoozed
            // case depends on.
            daily->onSetFireDate(c.snoozedTo);
        }
        clock.clock().setNow(c.now);
        const auto history = complete(daily);
        const auto series = stored(daily->reminderID());
        if (c.nextDue) {
            ASSERT_TRUE(series) << c.name;
            EXPECT_EQ(series->onGetDueDate(), c.nextDue) << c.name;
        } else {
            EXPECT_FALSE(series) << c.name;
            EXPECT_TRUE(stored(history->reminderID())) << c.name << ": the history entry stays";
        }
    }
}

TEST_F(KTReminderManagerCompletionTest, UndoRestoresASeriesThatCompletionEnded)
{
    const auto daily = storedDaily(QStringLiteral("Last time"));
    // 09:30 today lies after the occurrence being completed and before the next one at 09:00
    // tomorrow, so this completion ends the series.
    daily->setEnd_date(KTDate(kToday0900 + kHour / 2));
    // The stored series is gone by the time of the undo, so these three share values have to
    // outlast its deletion to be found again below.
    daily->setShareURL(QStringLiteral("https://share.example/last"));
    daily->setShareParticipantsCanEdit(true);
    daily->setSharedZoneID(QByteArray("zone"));
    const auto history = complete(daily);
    ASSERT_FALSE(stored(daily->reminderID()));

    manager->undoCompletionForReminder(history);
    settle();
    const auto back = stored(daily->reminderID());
    ASSERT_TRUE(back) << "the history entry comes back under the series identifier";
    EXPECT_FALSE(back->completed_date());
    EXPECT_EQ(back->onGetDueDate(), KTDate(kToday0900));
    EXPECT_EQ(back->shareURL(), QStringLiteral("https://share.example/last")) << "the series keeps its share";
    EXPECT_TRUE(back->shareParticipantsCanEdit());
    EXPECT_EQ(back->sharedZoneID(), QByteArray("zone"));
    // The lookup by the history identifier must fail now, otherwise undo would have left two
    // records for one reminder.
    EXPECT_FALSE(stored(history->reminderID()));
}

TEST_F(KTReminderManagerCompletionTest, PlainAndPlaceRemindersComplete)
{
    const auto once = ReminderBuilder().titled("Once").build();
    manager->saveReminder(once, false);
    settle();
    // Without a repeat there is nothing to split off: the same object comes back and carries the
    // completion date itself.
    EXPECT_EQ(complete(once), once);
    EXPECT_EQ(stored(once->reminderID())->completed_date(), KTDate(kNow));
    manager->undoCompletionForReminder(once);
    settle();
    EXPECT_FALSE(stored(once->reminderID())->completed_date());

    // A reminder that repeats by place has no next date, yet it is treated as a series: a separate
    // history entry is made and the reminder stays open with its rank cleared.
    const auto place = ReminderBuilder().titled("At the shop").at(52.52, 13.40).repeating(KTRepeatTypeLocation).build();
    place->setRank(2);
    manager->saveReminder(place, false);
    settle();
    const auto history = complete(place);
    EXPECT_NE(history, place);
    EXPECT_EQ(stored(place->reminderID())->rank(), 0);
    EXPECT_FALSE(stored(place->reminderID())->completed_date());
    EXPECT_TRUE(cloud->calls().isEmpty()) << "with iCloud off nothing is pushed";
}

TEST_F(KTReminderManagerCompletionTest, SnoozeFollowsTheSettingInWholeMinutes)
{
    struct Case {
        const char* name;
        // Held as a plain number so that the table can also carry 9, a value outside the named
        // snooze types.
        std::uint64_t setting;
        std::int64_t now;
        std::optional<KTDate> chosen;
        KTDate expected;
    };
    const std::int64_t today1430 = kNow + 4 * kHour + 30 * kMinute;
    const std::int64_t tomorrow1430 = today1430 + kDay;
    // Next day means tomorrow at the due time of 14:30, whether the snooze comes at 16:00 or at
    // 10:00, when today's 14:30 still lies ahead. One hour from 10:07:45 gives 11:07:00, as the
    // seconds are dropped. A chosen date overrides the setting.
    const Case cases[] = {
        {"next day, after the due time", KTSnoozeTypeNextDay, kNow + 6 * kHour, std::nullopt, KTDate(tomorrow1430)},
        {"next day, before the due time", KTSnoozeTypeNextDay, kNow, std::nullopt, KTDate(tomorrow1430)},
        {"one hour", KTSnoozeTypeOneHour, kNow + 7 * kMinute + 45 * 1000, std::nullopt,
         KTDate(kNow + kHour + 7 * kMinute)},
        {"fifteen minutes", KTSnoozeTypeFifteenMinutes, kNow, std::nullopt, KTDate(kNow + 15 * kMinute)},
        {"a chosen date wins", KTSnoozeTypeFifteenMinutes, kNow, KTDate(kNow + 3 * kDay), KTDate(kNow + 3 * kDay)},
        {"an unknown setting snoozes to the next day", 9, kNow, std::nullopt, KTDate(tomorrow1430)},
    };
    for (const Case& c : cases) {
        clock.clock().setNow(kNow);
        const auto reminder = ReminderBuilder()
                                  .titled(c.name)
                                  .startingAt(KTDate(today1430))
                                  .dueAt(KTDate(today1430))
                                  .firingAt(KTDate(today1430))
                                  .build();
        manager->saveReminder(reminder, false);
        settle();
        KTSettingsObject::sharedSettings().setSnoozeType(static_cast<KTSnoozeType>(c.setting));
        clock.clock().setNow(c.now);
        EXPECT_TRUE(manager->snoozeReminder(reminder, c.chosen));
        settle();
        EXPECT_EQ(stored(reminder->reminderID())->fire_date(), c.expected) << c.name;
        // A snooze moves the alert and leaves the due date where it was.
        EXPECT_EQ(stored(reminder->reminderID())->onGetDueDate(), KTDate(today1430)) << c.name;
    }
    // The settings object is shared beyond this test, and the last case left it at the unknown
    // value 9.
    KTSettingsObject::sharedSettings().setSnoozeType(KTSnoozeTypeNextDay);
}

TEST_F(KTReminderManagerCompletionTest, TomorrowAtTheDueTimeIsOneAnswerWhateverTheTimeOfDayAcrossTimeChanges)
{
    // Berlin skips 02:00-03:00 on 29 March 2026 and repeats 02:00-03:00 on 25 October 2026.
    const auto at = [](const char* text) {
        // The offset in the text fixes the instant, so both passes through a repeated hour can be
        // named: 02:15+02:00 comes one hour before 02:15+01:00.
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch();
    };
    struct Case {
        const char* name;
        const char* due;
        std::vector<const char*> snoozedAt;
        const char* expected;
    };
    // The due day does not matter, only its time of day, 02:30. On 29 March that time does not
    // exist; read with the summer offset it is 00:30 UTC, which is 01:30+01:00 on the clock. On 25
    // October it occurs twice and the first, at +02:00, is taken. The day after a change gets an
    // ordinary 02:30 again.
    const Case cases[] = {
        {"tomorrow skips the due time",
         "2026-03-20T02:30:00+01:00",
         {"2026-03-28T00:10:00+01:00", "2026-03-28T02:45:00+01:00", "2026-03-28T23:50:00+01:00"},
         "2026-03-29T01:30:00+01:00"},
        {"today skipped the due time",
         "2026-03-20T02:30:00+01:00",
         {"2026-03-29T00:10:00+01:00", "2026-03-29T01:59:00+01:00", "2026-03-29T12:00:00+02:00"},
         "2026-03-30T02:30:00+02:00"},
        {"tomorrow repeats the due time",
         "2026-10-20T02:30:00+02:00",
         {"2026-10-24T01:00:00+02:00", "2026-10-24T02:45:00+02:00", "2026-10-24T22:00:00+02:00"},
         "2026-10-25T02:30:00+02:00"},
        {"today repeated the due time",
         "2026-10-20T02:30:00+02:00",
         {"2026-10-25T02:15:00+02:00", "2026-10-25T02:15:00+01:00", "2026-10-25T02:45:00+01:00"},
         "2026-10-26T02:30:00+01:00"},
    };
    for (const Case& c : cases) {
        for (const char* now : c.snoozedAt) {
            clock.clock().setNow(at(now));
            EXPECT_EQ(manager->advanceToNextDayWithDueDate(KTDate(at(c.due))), KTDate(at(c.expected)))
                << c.name << ", snoozed at " << now;
        }
    }
}

TEST_F(KTReminderManagerCompletionTest, UndoingASnoozePutsTheAlertBack)
{
    const auto timed = ReminderBuilder().titled("Call").startingAt(at(kHour)).firingAt(at(kHour)).build();
    // This one has no alert before the snooze, so undo must bring back the absence of a date and
    // not some default.
    const auto undated = ReminderBuilder().titled("Someday").build();
    for (const auto& reminder : {timed, undated}) {
        manager->saveReminder(reminder, false);
        settle();
        manager->snoozeReminder(reminder, at(5 * kHour));
        settle();
        manager->undoSnoozeForReminder(reminder);
        settle();
    }
    EXPECT_EQ(stored(timed->reminderID())->fire_date(), at(kHour));
    EXPECT_FALSE(stored(undated->reminderID())->fire_date());
    // A null reminder is accepted and reported as success.
    EXPECT_TRUE(manager->snoozeReminder(nullptr)) << "a reminder that is gone snoozes nothing";
}
