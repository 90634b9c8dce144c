// The text forms of a reminder: the markdown checklist, the date and place
// lines of rows, the plain-text copy and the repeat descriptions, in en_US
// with the English string table, the clock at Monday 2 March 2026 10:00 in
// Berlin. ICU's English times put a narrow no-break space (U+202F) before AM and PM.
#include "service/KTReminderHelper.h"

#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <limits>

using tests::ReminderBuilder;

namespace {

// The zone is given explicitly, so expected times do not shift with the machine's zone. In early
// March, 10:00 here is 09:00 UTC.
KTDate berlin(int year, int month, int day, int hour, int minute)
{
    return KTDate(
        QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin")).toMSecsSinceEpoch());
}

QString text(const char16_t* value)
{
    return QString::fromUtf16(value);
}

// Defined ahead of the fixture and the tables that use it. Relative texts such as "today" and "30
// minutes ago" are measured from this instant.
const KTDate kNow = berlin(2026, 3, 2, 10, 0);

// Both members are set up before each test body, so the tests find the string table in place and
// the clock standing at kNow without any step of their own.
class KTReminderHelperTest : public ::testing::Test {
protected:
    tests::ApplicationBundleScope _bundle;
    tests::ManualClockScope _clock{kNow.milliseconds()};
};

TEST_F(KTReminderHelperTest, TheChecklistIsRewrittenItemByItem)
{
    struct Case {
        const char* what;
        // Optional on both sides, because a missing checklist, an empty one and one of newlines
        // alone all have to give no value instead of an empty text.
        std::optional<QString> checklist;
        bool markdown;
        std::optional<QString> expected;
    };
    // Each line is taken alone: a mark of three characters at its start gives the state, and the
    // rest is the text. "[x]milk" becomes "- [x] milk" in markdown and stays as it is in plain
    // form. A line without a mark, even one shorter than a mark such as "bc", counts as an open
    // item. Only the first mark is taken off, so "[ ][x]soap" keeps "[x]soap" as its text.
    const Case cases[] = {
        {"markdown", QStringLiteral("[x]milk\n[ ]eggs"), true, QStringLiteral("- [x] milk\n- [ ] eggs")},
        {"a line feed at the end changes nothing", QStringLiteral("[x]milk\n[ ]eggs\n"), true,
         QStringLiteral("- [x] milk\n- [ ] eggs")},
        {"plain, empty lines skipped", QStringLiteral("\n[x]milk\n\n[ ]eggs"), false,
         QStringLiteral("[x]milk\n[ ]eggs")},
        {"a line without a mark keeps all its text", QStringLiteral("milk\n[x]eggs"), true,
         QStringLiteral("- [ ] milk\n- [x] eggs")},
        {"marks inside an item stay text", QStringLiteral("[ ]buy [x] soap"), true,
         QStringLiteral("- [ ] buy [x] soap")},
        {"short lines", QStringLiteral("a\n[x]\nbc"), false, QStringLiteral("[ ]a\n[x]\n[ ]bc")},
        {"an item whose text starts like a mark", QStringLiteral("[ ][x]soap"), false, QStringLiteral("[ ][x]soap")},
        {"only newlines", QStringLiteral("\n\r\n"), true, std::nullopt},
        {"empty", QString(), true, std::nullopt},
        {"none", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTReminderHelper::formattedChecklistString(c.checklist, c.markdown), c.expected) << c.what;
    }
}

TEST_F(KTReminderHelperTest, RepeatUnitsArePluralFromTwo)
{
    struct Case {
        // The type is a raw number, so a value that matches no repeat type, such as 99, can be
        // passed too; it has an empty unit.
        std::uint64_t type;
        std::uint64_t interval;
        const char* expected;
    };
    // An interval of 0 reads like 1 and gives the singular.
    const Case cases[] = {
        {KTRepeatTypeDaily, 0, "day"},       {KTRepeatTypeDaily, 1, "day"},
        {KTRepeatTypeDaily, 2, "days"},      {KTRepeatTypeWeekly, 1, "week"},
        {KTRepeatTypeMonthly, 12, "months"}, {KTRepeatTypeYearly, 1, "year"},
        {KTRepeatTypeNone, 1, ""},           {KTRepeatTypeCustom, 2, ""},
        {KTRepeatTypeLocation, 1, ""},       {99, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTReminderHelper::stringForRepeatType(c.type, c.interval), QString::fromLatin1(c.expected))
            << c.type << " every " << c.interval;
    }
}

// The description is put together from "Every", the interval when it is above one, the unit, and
// the weekday names after "on". Weekly with interval 2 and ordinals 7 and 1 gives "Every 2 weeks
// on Saturday, Sunday": the names keep the order of the list and are not sorted.
TEST_F(KTReminderHelperTest, RepeatDescriptionsNameTheIntervalAndTheWeekdays)
{
    using Ordinals = std::optional<std::vector<std::int64_t>>;
    struct Case {
        const char* what;
        std::uint64_t type;
        std::uint64_t interval;
        // Weekdays count from 1 for Sunday to 7 for Saturday. From 0, 8, 3, -1 and the largest
        // value only 3 is left, which is Tuesday. When nothing is left, the word "on" has to go as
        // well, so a list of 0 and 9 reads like no list at all.
        Ordinals ordinals;
        bool showOrdinals;
        bool shortNames;
        const char* expected;
    };
    const Case cases[] = {
        {"weekly on Monday and Wednesday, short names", KTRepeatTypeWeekly, 1, Ordinals{{2, 4}}, true, true,
         "Every week on Mon, Wed"},
        {"long names in the list's order", KTRepeatTypeWeekly, 2, Ordinals{{7, 1}}, true, false,
         "Every 2 weeks on Saturday, Sunday"},
        {"weekdays not shown", KTRepeatTypeWeekly, 1, Ordinals{{2}}, false, true, "Every week"},
        {"no weekdays", KTRepeatTypeDaily, 3, std::nullopt, true, true, "Every 3 days"},
        {"an empty list", KTRepeatTypeWeekly, 0, Ordinals{std::vector<std::int64_t>{}}, true, true, "Every week"},
        {"ordinals outside 1 to 7 name nothing", KTRepeatTypeWeekly, 1,
         Ordinals{{0, 8, 3, -1, std::numeric_limits<std::int64_t>::max()}}, true, true, "Every week on Tue"},
        {"only ordinals outside 1 to 7", KTRepeatTypeWeekly, 1, Ordinals{{0, 9}}, true, true, "Every week"},
        {"a type without unit", KTRepeatTypeLocation, 1, std::nullopt, true, false, "Every "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTReminderHelper::stringForRepeatType(c.type, c.interval, c.ordinals, c.showOrdinals, c.shortNames),
                  QString::fromLatin1(c.expected))
            << c.what;
    }
    // The last argument is left out here, which selects the long names.
    EXPECT_EQ(KTReminderHelper::stringForRepeatType(KTRepeatTypeWeekly, 1, Ordinals{{2}}, true),
              QStringLiteral("Every week on Monday"));
}

// The overload with the type alone gives a fixed name in title case, unlike the built description.
// A repeat by location has no interval in time and reads as "Never", the same as no repeat.
TEST_F(KTReminderHelperTest, PlainRepeatTypesHaveNames)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {KTRepeatTypeDaily, "Every Day"},   {KTRepeatTypeWeekly, "Every Week"}, {KTRepeatTypeMonthly, "Every Month"},
        {KTRepeatTypeYearly, "Every Year"}, {KTRepeatTypeNone, "Never"},        {KTRepeatTypeLocation, "Never"},
    };
    for (const auto& [type, expected] : cases) {
        EXPECT_EQ(KTReminderHelper::stringForRepeatType(type), QString::fromLatin1(expected)) << type;
    }
}

TEST_F(KTReminderHelperTest, TheDateLineFollowsTheReminderState)
{
    struct Case {
        const char* what;
        std::shared_ptr<KTReminderObject> reminder;
        const char16_t* expected;
    };
    const KTDate today11 = berlin(2026, 3, 2, 11, 0);
    auto created = ReminderBuilder().titled("Undated").build();
    // The creation date is set by hand because the builder leaves it empty, as the row for a
    // reminder never stored shows: its text ends after "Added ". Half an hour before the clock
    // gives "Added 30 minutes ago".
    created->setCreated_date(berlin(2026, 3, 2, 9, 30));
    // An early alert is added back to reach the due time: firing at 10:50 with 10 minutes of
    // warning is due at 11:00. The snoozed row has no early alert, so its firing time of 10:30 is
    // shown although the reminder was due at 10:00. Completion wins over both dates and shows a
    // day without a time.
    const Case cases[] = {
        {"due: the due date derived from the alert",
         ReminderBuilder()
             .titled("Call")
             .startingAt(today11)
             .firingAt(berlin(2026, 3, 2, 10, 50))
             .earlyAlert(KTEarlyReminderTypeMinutes, 10)
             .build(),
         u"Due today at 11:00\u202FAM"},
        {"snoozed: the alert time",
         ReminderBuilder().titled("Call").startingAt(kNow).dueAt(kNow).firingAt(berlin(2026, 3, 2, 10, 30)).build(),
         u"Due today at 10:30\u202FAM"},
        {"completed", ReminderBuilder().titled("Call").startingAt(kNow).firingAt(kNow).completedAt(today11).build(),
         u"Completed Mar 2, 2026"},
        {"open-ended: the creation date", created, u"Added 30 minutes ago"},
        {"open-ended and never stored", ReminderBuilder().titled("New").build(), u"Added "},
        {"dated without any date to show", ReminderBuilder().titled("Odd").startingAt(kNow).build(), u"Due "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTReminderHelper::dateStringForReminder(c.reminder), text(c.expected)) << c.what;
        // None of these reminders has a place, and for them the subtitle has to be the same text
        // as the date line.
        EXPECT_EQ(KTReminderHelper::subtitleStringForReminder(c.reminder), text(c.expected)) << c.what;
    }
    EXPECT_EQ(KTReminderHelper::dateStringForReminder(nullptr), QString());
}

TEST_F(KTReminderHelperTest, APlaceReminderIsSubtitledByItsTrigger)
{
    struct Case {
        // A raw number again, so that 7, which is neither constant, can be tried. It reads as
        // leaving.
        std::uint64_t activation;
        // Only the latitude varies; the longitude is 13.4 in every row. With a latitude of 0.0 the
        // reminder does not count as having a place, so the subtitle falls back to the creation
        // date, which is not set here.
        double latitude;
        const char* expected;
    };
    const Case cases[] = {
        {KTLocationActivationArriving, 52.5, "Arriving at Home"},
        {KTLocationActivationLeaving, 52.5, "Leaving Home"},
        {7, 52.5, "Leaving Home"},
        {KTLocationActivationLeaving, 0.0, "Added "},
    };
    for (const Case& c : cases) {
        auto reminder = ReminderBuilder().titled("Water plants").at(c.latitude, 13.4).build();
        reminder->setLocationName(QStringLiteral("Home"));
        reminder->setLocationActivation(c.activation);
        EXPECT_EQ(KTReminderHelper::subtitleStringForReminder(reminder), QString::fromLatin1(c.expected))
            << c.activation << " at " << c.latitude;
    }
}

// The parts follow a fixed order, one below the other: title, date or place, notes, checklist,
// repeat, end. A part that is missing or empty must not leave a blank line.
TEST_F(KTReminderHelperTest, TheCopyHoldsEveryPartThatIsPresent)
{
    auto dated = ReminderBuilder()
                     .titled("Buy milk")
                     .startingAt(berlin(2026, 3, 3, 9, 0))
                     .firingAt(berlin(2026, 3, 3, 9, 0))
                     .withNotes(QStringLiteral("From the corner shop"))
                     .repeating(KTRepeatTypeWeekly)
                     .build();
    // The line feed at the end must not add an empty item or a gap before the repeat line.
    dated->setChecklist(QStringLiteral("[x]milk\n[ ]eggs\n"));
    // The interval and the weekdays refine the weekly type: 2 with ordinals 2 and 4 becomes "Every
    // 2 weeks on Monday, Wednesday".
    dated->setCustomRepeatInterval(2);
    dated->setCustomRepeatDayOrdinals(std::vector<std::int64_t>{2, 4});
    dated->setEnd_date(berlin(2026, 3, 31, 9, 0));

    auto place = ReminderBuilder().titled("Water plants").at(52.5, 13.4).withNotes(QString()).build();
    place->setLocationName(QStringLiteral("Home"));
    // This type has no unit, so its description would be a bare "Every ". The copy has to drop the
    // line instead.
    place->setRepeat_type(KTRepeatTypeLocation);
    // Not empty as a string, but it formats to no checklist at all, so the part has to be judged
    // after formatting.
    place->setChecklist(QStringLiteral("\n"));

    struct Case {
        const char* what;
        std::shared_ptr<KTReminderObject> reminder;
        const char16_t* expected;
    };
    // The due line carries the full date with its year, although 3 March is tomorrow by the
    // fixture's clock and a row would say so.
    const Case cases[] = {
        {"a title alone", ReminderBuilder().titled("Buy milk").build(), u"Buy milk"},
        {"every part of a dated reminder", dated,
         u"Buy milk\nDue Tue, Mar 3, 2026, 9:00\u202FAM\nFrom the corner shop\n- [x] milk\n- [ ] eggs\n"
         u"Every 2 weeks on Monday, Wednesday\nEnds Tue, Mar 31, 2026, 9:00\u202FAM"},
        {"a repeating place: empty notes and checklist and the unit-less repeat left out", place,
         u"Water plants\nArriving at Home"},
        {"none", nullptr, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTReminderHelper::reminderAsString(c.reminder), text(c.expected)) << c.what;
    }
}

} // namespace
