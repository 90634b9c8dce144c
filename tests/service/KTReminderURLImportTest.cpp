// Reminders from URLs of the application's scheme: every query key, values
// that are bad, out of range or hostile, the title in the host part, and the
// two failures with their error values.
#include "service/KTReminderHelper.h"

#include "tests/platform/calendar/ScopedEnvironment.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ostream>
#include <vector>

// Instants in failure messages, as ISO 8601 texts in UTC.
inline void PrintTo(const KTDate& date, std::ostream* out)
{
    *out << QDateTime::fromMSecsSinceEpoch(date.milliseconds()).toUTC().toString(Qt::ISODate).toStdString();
}

namespace {

using Ordinals = std::optional<std::vector<std::int64_t>>;

// The texts need a "Z" or an offset: Qt reads an ISO text without either as local time, and the
// expected instant would then vary with the machine.
KTDate utc(const char* iso)
{
    return KTDate(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

// Takes a zero-terminated UTF-16 literal, so a character beyond U+FFFF, such as the emoji in the
// titles, arrives as its surrogate pair.
QString text(const char16_t* value)
{
    return QString::fromUtf16(value);
}

// Holds what the completion callback received. The count lets the tests tell one call from none or
// several, which the other fields could not show.
struct Import {
    int calls = 0;
    bool shouldShowEditor = false;
    std::shared_ptr<KTReminderObject> reminder;
    std::optional<KTError> error;
};

// The callback writes into a local variable by reference, so it has to run before reminderFromURL
// returns. The checks for exactly one call right after import() rely on the same thing.
Import import(const QString& url)
{
    Import result;
    KTReminderHelper::reminderFromURL(url, [&result](bool shouldShowEditor,
                                                     const std::shared_ptr<KTReminderObject>& reminder,
                                                     const std::optional<KTError>& error) {
        ++result.calls;
        result.shouldShowEditor = shouldShowEditor;
        result.reminder = reminder;
        result.error = error;
    });
    return result;
}

// What a URL should give; the defaults are those of a URL with a title alone.
struct Expected {
    // Cases name just the fields that differ, through designated initialisers. C++ requires these
    // in declaration order, so moving a field here means reordering the cases that set it.
    QString title = {};
    std::optional<QString> notes = {};
    std::optional<QString> checklist = {};
    // Start and due date; the fire date is the same cut to the minute.
    std::optional<KTDate> date = {};
    std::optional<KTDate> fireDate = {};
    std::optional<KTDate> endDate = {};
    // True because a URL without "a" gives a silent reminder; the cases with a valid place expect
    // false even though they carry no "a".
    bool suppressed = true;
    bool nagging = false;
    std::uint64_t repeatType = KTRepeatTypeNone;
    std::uint64_t interval = 0;
    // No value means that no weekday was accepted, which is different from an empty list.
    Ordinals ordinals = {};
    std::uint64_t earlyType = KTEarlyReminderTypeNone;
    std::uint64_t earlyInterval = 0;
    std::optional<QString> locationName = {};
    double latitude = 0.0;
    double longitude = 0.0;
    std::uint64_t activation = KTLocationActivationArriving;
    // Stays 0 without a place. A place whose radius is missing or negative gets 300 instead.
    std::uint64_t radius = 0;
    bool shouldShowEditor = true;
};

struct Case {
    const char* what;
    const char16_t* url;
    Expected expected;
};

// A failed ASSERT here leaves this helper alone, so the loops in the tests go on to the next case;
// the trace names the case that failed.
void expectReminder(const Case& c)
{
    SCOPED_TRACE(c.what);
    const Import result = import(text(c.url));
    ASSERT_EQ(result.calls, 1);
    // The streamed text is evaluated just on failure, when error does hold a value, so the
    // dereference is valid.
    ASSERT_FALSE(result.error) << result.error->localizedFailureReason().toStdString();
    ASSERT_TRUE(result.reminder);
    const Expected& e = c.expected;
    const KTReminderObject& r = *result.reminder;
    EXPECT_EQ(result.shouldShowEditor, e.shouldShowEditor);
    EXPECT_EQ(r.title(), e.title);
    EXPECT_EQ(r.notes(), e.notes);
    EXPECT_EQ(r.checklist(), e.checklist);
    EXPECT_EQ(r.start_date(), e.date);
    EXPECT_EQ(r.onGetDueDate(), e.date);
    EXPECT_EQ(r.fire_date(), e.fireDate);
    EXPECT_EQ(r.end_date(), e.endDate);
    EXPECT_EQ(r.shouldSuppressNotifications(), e.suppressed);
    EXPECT_EQ(r.naggingNotifications(), e.nagging);
    EXPECT_EQ(r.repeat_type(), e.repeatType);
    EXPECT_EQ(r.customRepeatInterval(), e.interval);
    EXPECT_EQ(r.customRepeatDayOrdinals(), e.ordinals);
    EXPECT_EQ(r.earlyReminderType(), e.earlyType);
    EXPECT_EQ(r.earlyReminderInterval(), e.earlyInterval);
    EXPECT_EQ(r.locationName(), e.locationName);
    // Compared exactly, with no tolerance: the number read from the URL must be the same double as
    // the literal in the case.
    EXPECT_EQ(r.locationLatitude(), e.latitude);
    EXPECT_EQ(r.locationLongitude(), e.longitude);
    EXPECT_EQ(r.locationActivation(), e.activation);
    EXPECT_EQ(r.locationActivationRadius(), e.radius);
    // A new record: the store gives it identity and creation date.
    EXPECT_FALSE(r.reminderID());
    EXPECT_FALSE(r.created_date());
    EXPECT_FALSE(r.followsStore());
}

// The same instant as 09:15:40+01:00, the form used in several URLs. kDateMinute is this date
// without its 40 seconds, as the fire date is expected.
const KTDate kDate = utc("2020-01-31T08:15:40Z");
const KTDate kDateMinute = utc("2020-01-31T08:15:00Z");
const QString kMilk = QStringLiteral("Buy milk");

// The editor opens when "silent" is absent, empty or 1; with 0, or text that reads as 0 such as
// "no", it stays closed. Flags are read as leading digits: "a=1st" gives 1 and turns alerts on,
// "a=yes" gives 0 and leaves them suppressed, and -1 counts as on because it is not zero.
TEST(KTReminderURLImportTest, TitleAndFlags)
{
    // The URL is split before its escapes are decoded. So "50%25%20off%3F%20%26%20more" yields
    // "50% off? & more": the encoded question mark starts no query and the encoded ampersand no
    // new key. Path and fragment are left out of the title, and a plus sign is never turned into a
    // space.
    const Case cases[] = {
        {"a title alone: suppressed, opens the editor", u"tarn://Buy%20milk", {.title = kMilk}},
        {"alerts on, saved at once",
         u"tarn://Buy%20milk?a=1&silent=0",
         {.title = kMilk, .suppressed = false, .shouldShowEditor = false}},
        {"silent 1 opens the editor", u"tarn://Buy%20milk?silent=1", {.title = kMilk}},
        {"silent empty counts as absent", u"tarn://Buy%20milk?silent=", {.title = kMilk}},
        {"silent not a number reads 0", u"tarn://Buy%20milk?silent=no", {.title = kMilk, .shouldShowEditor = false}},
        {"alerts: a non-zero number", u"tarn://Buy%20milk?a=-1", {.title = kMilk, .suppressed = false}},
        {"alerts: not a number", u"tarn://Buy%20milk?a=yes", {.title = kMilk}},
        {"alerts: leading digits count", u"tarn://Buy%20milk?a=1st", {.title = kMilk, .suppressed = false}},
        {"nagging", u"tarn://Buy%20milk?nag=1", {.title = kMilk, .nagging = true}},
        {"nagging off", u"tarn://Buy%20milk?nag=0", {.title = kMilk}},
        {"an empty query", u"tarn://Buy%20milk?", {.title = kMilk}},
        {"a path is no part of the title", u"tarn://Buy%20milk/at/the/shop?nag=1", {.title = kMilk, .nagging = true}},
        {"a fragment is no part of the query", u"tarn://Buy%20milk?nag=1#a=1", {.title = kMilk, .nagging = true}},
        {"':' and '@' stay in the title", u"tarn://Call:Mom%20@%20noon", {.title = QStringLiteral("Call:Mom @ noon")}},
        {"'+' stays '+', in the title and in values",
         u"tarn://Learn%20C++?n=1+1",
         {.title = QStringLiteral("Learn C++"), .notes = QStringLiteral("1+1")}},
        {"any scheme", u"x-other.app+1://Buy%20milk", {.title = kMilk}},
        {"non-ASCII title",
         u"tarn://Caf%C3%A9%20%E2%98%95%20%F0%9F%98%80",
         {.title = text(u"Caf\u00E9 \u2615 \U0001F600")}},
        {"Chinese title", u"tarn://%E4%B9%B0%E7%89%9B%E5%A5%B6", {.title = text(u"\u4E70\u725B\u5976")}},
        {"encoded reserved characters",
         u"tarn://50%25%20off%3F%20%26%20more",
         {.title = QStringLiteral("50% off? & more")}},
    };
    for (const Case& c : cases) {
        expectReminder(c);
    }
}

// A repeated key depends on its place: "n=first&n=second" gives "first", but once "a=1" stands
// ahead of them, the last "n" wins. An empty first value still counts as the first, so
// "n=&n=second" gives no notes at all. Other keys are unaffected by a value that is dropped.
TEST(KTReminderURLImportTest, TextsAndQueryValues)
{
    // In the notes "a%0D%0Ab%1B%5B31m%E2%81%A6c%09d%D8%9C", CR and LF become one line feed, the
    // escape character goes but its "[31m" stays as text, the tab becomes a space and both
    // direction characters vanish, leaving "a", a line feed and "b[31mc d". A title is stricter,
    // since its line breaks become spaces too. Just the checklist turns a written backslash-n into
    // a line feed.
    const Case cases[] = {
        {"notes",
         u"tarn://Buy%20milk?n=Ring%20the%20bell%0Atwice",
         {.title = kMilk, .notes = QStringLiteral("Ring the bell\ntwice")}},
        {"checklist: backslash-n is a line feed",
         u"tarn://Buy%20milk?c=%5Bx%5Dmilk%5Cn%5B%20%5Deggs",
         {.title = kMilk, .checklist = QStringLiteral("[x]milk\n[ ]eggs")}},
        {"checklist: an encoded line feed too",
         u"tarn://Buy%20milk?c=milk%0Aeggs",
         {.title = kMilk, .checklist = QStringLiteral("milk\neggs")}},
        {"backslash-n in notes stays",
         u"tarn://Buy%20milk?n=a%5Cnb",
         {.title = kMilk, .notes = QStringLiteral("a\\nb")}},
        {"the first key: its first value wins",
         u"tarn://Buy%20milk?n=first&n=second",
         {.title = kMilk, .notes = QStringLiteral("first")}},
        {"a later key: its last value wins",
         u"tarn://Buy%20milk?a=1&n=one&n=two&n=three",
         {.title = kMilk, .notes = QStringLiteral("three"), .suppressed = false}},
        {"the first key empty: absent", u"tarn://Buy%20milk?n=&n=second", {.title = kMilk}},
        {"keys are whole and case-sensitive", u"tarn://Buy%20milk?xa=1&N=notes&nag=0&lat=1&na=2", {.title = kMilk}},
        {"a key without '=' is absent", u"tarn://Buy%20milk?a&nag", {.title = kMilk}},
        {"a '?' inside a value is text",
         u"tarn://Buy%20milk?n=why?a=1",
         {.title = kMilk, .notes = QStringLiteral("why?a=1")}},
        {"a value that is no UTF-8 is absent", u"tarn://Buy%20milk?n=%FF%FE&nag=1", {.title = kMilk, .nagging = true}},
        {"controls, direction marks and bidirectional overrides go",
         u"tarn://Pay%E2%80%AEfdp.exe%1B%00%E2%80%8F?n=a%0D%0Ab%1B%5B31m%E2%81%A6c%09d%D8%9C",
         {.title = QStringLiteral("Payfdp.exe"), .notes = QStringLiteral("a\nb[31mc d")}},
        {"line breaks in a title become spaces, the ends are trimmed",
         u"tarn://%20Line%0Abreak%E2%80%A8here%09",
         {.title = QStringLiteral("Line break here")}},
        {"a carriage return in a checklist ends the item",
         u"tarn://Buy%20milk?c=%5B%20%5Dx%0D%5Bx%5Dy",
         {.title = kMilk, .checklist = QStringLiteral("[ ]x\n[x]y")}},
        {"notes of controls alone are none", u"tarn://Buy%20milk?n=%01%02%E2%80%AD", {.title = kMilk}},
    };
    for (const Case& c : cases) {
        expectReminder(c);
    }
}

// Dates count from the first second of 1970 up to, but not including, 2100. "d" and "ed" are
// checked separately, and a day that does not exist, such as 30 February, is dropped like any
// unreadable text. Start and due date keep their seconds; the fire date does not.
TEST(KTReminderURLImportTest, DatesAndRepeats)
{
    // Weekdays are filtered first and decide afterwards: "0,8,3,x,3,-2,..." leaves {3} and makes
    // the repeat weekly, whatever "r" says, while "0,9" leaves nothing and "r=3" stays monthly. A
    // repeat interval that is given is held between 1 and 1000, so -5 becomes 1, whereas an absent
    // one stays 0. An early-alert interval has the same upper limit, but a negative one becomes 0.
    const Case cases[] = {
        {"a date with an offset sets fire, start and due; the fire date loses its seconds",
         u"tarn://Buy%20milk?d=2020-01-31T09:15:40+01:00",
         {.title = kMilk, .date = kDate, .fireDate = kDateMinute}},
        {"an encoded '+' and a 'Z'",
         u"tarn://Buy%20milk?d=2020-01-31T09:15:40%2B01:00&ed=2020-02-29T00:00:00Z",
         {.title = kMilk, .date = kDate, .fireDate = kDateMinute, .endDate = utc("2020-02-29T00:00:00Z")}},
        {"an unparsable date", u"tarn://Buy%20milk?d=tomorrow&ed=2020-02-30T00:00:00Z", {.title = kMilk}},
        {"the first day of 1970 is the earliest",
         u"tarn://Buy%20milk?d=1970-01-01T00:00:00Z",
         {.title = kMilk, .date = KTDate(0), .fireDate = KTDate(0)}},
        {"dates before 1970 or from 2100 on are absent",
         u"tarn://Buy%20milk?d=1969-12-31T23:59:59Z&ed=2100-01-01T00:00:00Z",
         {.title = kMilk}},
        {"a date in the first century is absent", u"tarn://Buy%20milk?d=0001-01-01T00:00:00Z", {.title = kMilk}},
        {"the last second of 2099",
         u"tarn://Buy%20milk?ed=2099-12-31T23:59:59Z",
         {.title = kMilk, .endDate = utc("2099-12-31T23:59:59Z")}},
        {"repeat types 1 to 4", u"tarn://Buy%20milk?r=4", {.title = kMilk, .repeatType = KTRepeatTypeYearly}},
        {"the editor's custom marker is no rule", u"tarn://Buy%20milk?r=5", {.title = kMilk}},
        {"a place repeat is no rule for a date", u"tarn://Buy%20milk?r=6", {.title = kMilk}},
        {"a negative repeat type", u"tarn://Buy%20milk?r=-1", {.title = kMilk}},
        {"a huge repeat type", u"tarn://Buy%20milk?r=99999999999999999999999", {.title = kMilk}},
        {"an interval",
         u"tarn://Buy%20milk?r=1&rint=3",
         {.title = kMilk, .repeatType = KTRepeatTypeDaily, .interval = 3}},
        {"an interval below 1 reads 1", u"tarn://Buy%20milk?rint=-5", {.title = kMilk, .interval = 1}},
        {"an interval of 0 reads 1", u"tarn://Buy%20milk?rint=0", {.title = kMilk, .interval = 1}},
        {"a huge interval is cut to 1000",
         u"tarn://Buy%20milk?rint=99999999999999999999999",
         {.title = kMilk, .interval = 1000}},
        {"weekdays make a weekly repeat",
         u"tarn://Buy%20milk?ord=2,4",
         {.title = kMilk, .repeatType = KTRepeatTypeWeekly, .ordinals = Ordinals{{2, 4}}}},
        {"weekdays override the repeat type",
         u"tarn://Buy%20milk?r=3&rint=2&ord=2%2C%207",
         {.title = kMilk, .repeatType = KTRepeatTypeWeekly, .interval = 2, .ordinals = Ordinals{{2, 7}}}},
        {"empty weekdays leave the repeat type",
         u"tarn://Buy%20milk?r=1&ord=",
         {.title = kMilk, .repeatType = KTRepeatTypeDaily}},
        {"weekdays outside 1 to 7 and repeats are dropped",
         u"tarn://Buy%20milk?ord=0,8,3,x,3,-2,99999999999999999999",
         {.title = kMilk, .repeatType = KTRepeatTypeWeekly, .ordinals = Ordinals{{3}}}},
        {"only weekdays outside 1 to 7: none",
         u"tarn://Buy%20milk?r=3&ord=0,9",
         {.title = kMilk, .repeatType = KTRepeatTypeMonthly}},
        {"an early alert",
         u"tarn://Buy%20milk?eat=2&eaint=30",
         {.title = kMilk, .earlyType = KTEarlyReminderTypeHours, .earlyInterval = 30}},
        {"an unknown early-alert type and a negative interval", u"tarn://Buy%20milk?eat=9&eaint=-3", {.title = kMilk}},
        {"a huge early-alert interval is cut to 1000",
         u"tarn://Buy%20milk?eat=4&eaint=99999999999",
         {.title = kMilk, .earlyType = KTEarlyReminderTypeWeeks, .earlyInterval = 1000}},
    };
    for (const Case& c : cases) {
        expectReminder(c);
    }
}

// A place needs a name that survives cleaning and two finite, non-zero coordinates within 90 and
// 180 degrees, limits included. If one of these is missing, the place keys are ignored together
// and the rest of the URL still counts: with "lat=0", "nag=1" keeps its effect.
TEST(KTReminderURLImportTest, Places)
{
    const QString home = QStringLiteral("Home");
    // An accepted place wins over the time settings: in the first case the date, repeat, weekdays,
    // early alert and nagging all return to their defaults, and alerts are on. Coordinates are
    // read from their leading number, so "52.5N" after a space gives 52.5, but 1e400 does not fit
    // a double and is refused. Any non-zero "lact", even -1, means leaving.
    const Case cases[] = {
        {"a place clears the date, the repeat and the alert settings",
         u"tarn://Buy%20milk?d=2020-01-31T09:15:40Z&r=1&ord=2&eat=1&eaint=10&nag=1&loc=Home&lat=52.52&long=13.405",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = 52.52,
          .longitude = 13.405,
          .radius = 300}},
        {"leaving, with a radius",
         u"tarn://Buy%20milk?loc=Home&lat=-33.9&long=-151.2&lact=1&lrad=150",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = -33.9,
          .longitude = -151.2,
          .activation = KTLocationActivationLeaving,
          .radius = 150}},
        {"the extremes of the range",
         u"tarn://Buy%20milk?loc=Pole&lat=-90&long=180",
         {.title = kMilk,
          .suppressed = false,
          .locationName = QStringLiteral("Pole"),
          .latitude = -90.0,
          .longitude = 180.0,
          .radius = 300}},
        {"any non-zero activation is leaving; a negative radius is the default",
         u"tarn://Buy%20milk?loc=Home&lat=52.5&long=13.4&lact=3&lrad=-5",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = 52.5,
          .longitude = 13.4,
          .activation = KTLocationActivationLeaving,
          .radius = 300}},
        {"a negative activation is leaving too",
         u"tarn://Buy%20milk?loc=Home&lat=52.5&long=13.4&lact=-1",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = 52.5,
          .longitude = 13.4,
          .activation = KTLocationActivationLeaving,
          .radius = 300}},
        {"a large radius stays",
         u"tarn://Buy%20milk?loc=Home&lat=52.5&long=13.4&lrad=5000",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = 52.5,
          .longitude = 13.4,
          .radius = 5000}},
        {"lenient numbers",
         u"tarn://Buy%20milk?loc=Home&lat=%2052.5N&long=+13.4E",
         {.title = kMilk,
          .suppressed = false,
          .locationName = home,
          .latitude = 52.5,
          .longitude = 13.4,
          .radius = 300}},
        {"without a longitude the place keys are ignored",
         u"tarn://Buy%20milk?d=2020-01-31T08:15:40Z&loc=Home&lat=52.5",
         {.title = kMilk, .date = kDate, .fireDate = kDateMinute}},
        {"without a name", u"tarn://Buy%20milk?lat=52.5&long=13.4", {.title = kMilk}},
        {"a name of controls alone", u"tarn://Buy%20milk?loc=%01%E2%80%AE&lat=52.5&long=13.4", {.title = kMilk}},
        {"latitude 0", u"tarn://Buy%20milk?nag=1&loc=Home&lat=0&long=13.4", {.title = kMilk, .nagging = true}},
        {"longitude 0", u"tarn://Buy%20milk?loc=Home&lat=52.5&long=0.0", {.title = kMilk}},
        {"not a number", u"tarn://Buy%20milk?loc=Home&lat=north&long=13.4", {.title = kMilk}},
        {"NaN", u"tarn://Buy%20milk?loc=Home&lat=nan&long=13.4", {.title = kMilk}},
        {"infinite", u"tarn://Buy%20milk?loc=Home&lat=52.5&long=-inf", {.title = kMilk}},
        {"too large for a double", u"tarn://Buy%20milk?loc=Home&lat=1e400&long=13.4", {.title = kMilk}},
        {"latitude beyond 90", u"tarn://Buy%20milk?loc=Home&lat=90.5&long=13.4", {.title = kMilk}},
        {"longitude beyond 180", u"tarn://Buy%20milk?loc=Home&lat=52.5&long=-180.01", {.title = kMilk}},
    };
    for (const Case& c : cases) {
        expectReminder(c);
    }
}

// Titles and place names are cut to 1000, notes and checklists to 10000. The lengths are those of
// QString, counted in UTF-16 units rather than visible characters.
TEST(KTReminderURLImportTest, LongTextsAreCut)
{
    const QString longTitle(5000, u'a');
    // Each text is longer than its limit. The two coordinates are needed because a place name
    // without them would be ignored.
    const Import title = import(QStringLiteral("tarn://") + longTitle + QStringLiteral("?n=") + QString(20000, u'b') +
                                QStringLiteral("&c=") + QString(20000, u'c') + QStringLiteral("&loc=") +
                                QString(3000, u'd') + QStringLiteral("&lat=1&long=1"));
    ASSERT_TRUE(title.reminder);
    EXPECT_EQ(title.reminder->title(), QString(1000, u'a'));
    EXPECT_EQ(title.reminder->notes(), QString(10000, u'b'));
    EXPECT_EQ(title.reminder->checklist(), QString(10000, u'c'));
    EXPECT_EQ(title.reminder->locationName(), QString(1000, u'd'));

    // The cut never leaves half of a character behind.
    QString emoji = QString(999, u'a') + QStringLiteral("%F0%9F%98%80");
    // The emoji takes two units, making 1001 in all. A plain cut at 1000 would keep the first half
    // of its surrogate pair, so the whole character goes and 999 letters remain.
    const Import cut = import(QStringLiteral("tarn://") + emoji);
    ASSERT_TRUE(cut.reminder);
    EXPECT_EQ(cut.reminder->title(), QString(999, u'a'));

    // Nor a title ending in the space a line break became (found by the fuzz target).
    const Import spaced = import(QStringLiteral("tarn://") + QString(999, u'a') + QStringLiteral("%0Ab"));
    // The line feed becomes a space at position 1000 and "b" falls beyond the cut. The result has
    // 999 letters, so the ends must be trimmed after the cut as well.
    ASSERT_TRUE(spaced.reminder);
    EXPECT_EQ(spaced.reminder->title(), QString(999, u'a'));
}

// These locales go with Buddhist, Islamic and Japanese calendars. A reader that followed the
// user's calendar would take 2020 for another year, in the Buddhist count the Gregorian 1477. The
// offset in the URL fixes the instant, so the local zone must not shift it either.
TEST(KTReminderURLImportTest, DatesReadTheSameInAnyCalendarLocaleAndZone)
{
    const std::pair<const char*, const char*> environments[] = {
        {"th_TH.UTF-8", "Asia/Bangkok"},
        {"ar_SA.UTF-8", "Asia/Riyadh"},
        {"ja_JP.UTF-8@calendar=japanese", "Asia/Tokyo"},
    };
    for (const auto& [locale, zone] : environments) {
        ScopedEnvironment environment;
        environment.setLocale(locale);
        environment.setTimeZone(zone);
        platform::SystemEnvironment::refresh();
        const Import result = import(QStringLiteral("tarn://Buy%20milk?d=2020-01-31T09:15:40+01:00"));
        ASSERT_TRUE(result.reminder) << locale;
        EXPECT_EQ(result.reminder->start_date(), kDate) << locale;
    }
}

// Failures come in two stages: the text is no URL at all, or it is one but yields no title. Both
// share domain, code and description, so a caller can tell them apart just by the failure reason
// and the recovery suggestion.
TEST(KTReminderURLImportTest, MalformedURLsReportTheirError)
{
    struct Failure {
        const char* what;
        const char16_t* url;
        // True where the URL syntax is accepted and the title is what fails, which selects the
        // expected texts below.
        bool isURL;
    };
    // "tarn:Buy%20milk" lacks the two slashes and so has no host to take a title from. A host that
    // is no valid UTF-8 is an error, while notes with the same bytes are merely absent, because a
    // reminder cannot do without its title. Hosts of spaces, controls or direction marks fail
    // since nothing is left after cleaning.
    const Failure failures[] = {
        {"empty", u"", false},
        {"a space", u"tarn://Buy milk", false},
        {"a raw non-ASCII character", u"tarn://Caf\u00E9", false},
        {"a raw backslash", u"tarn://Buy%20milk?c=a\\nb", false},
        {"a broken escape", u"tarn://Buy%2", false},
        {"an escape that is no hexadecimal", u"tarn://Buy%zzmilk", false},
        {"a bad scheme", u"1tarn://Buy%20milk", false},
        {"an empty scheme", u"://Buy%20milk", false},
        {"two fragments", u"tarn://Buy#a#b", false},
        {"a control character", u"tarn://Buy\tmilk", false},
        {"no host", u"tarn:Buy%20milk", true},
        {"an empty host", u"tarn://", true},
        {"an empty host with a query", u"tarn://?n=notes", true},
        {"no scheme, no host", u"Buy%20milk", true},
        {"a host that is no UTF-8", u"tarn://%FF%FE", true},
        {"an overlong UTF-8 form", u"tarn://%C0%AF", true},
        {"a host of spaces", u"tarn://%20%20", true},
        {"a host of controls and overrides", u"tarn://%00%E2%80%AE%0A", true},
        {"a host of direction marks", u"tarn://%E2%80%8E%E2%80%8F%D8%9C%20", true},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        const Import result = import(text(f.url));
        // The callback has to come exactly once on failure too, with no reminder and no request
        // for the editor.
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(result.shouldShowEditor);
        EXPECT_FALSE(result.reminder);
        // Guards the dereferences below. It stands in the test body itself, so a failure here also
        // ends the remaining rows.
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), QStringLiteral("ktTarnErrorDomainReminders"));
        EXPECT_EQ(result.error->code(), 1900);
        EXPECT_EQ(result.error->localizedDescription(), QStringLiteral("Unable to create reminder"));
        if (f.isURL) {
            EXPECT_EQ(result.error->localizedFailureReason(), QStringLiteral("There was an error parsing the URL"));
            EXPECT_EQ(result.error->localizedRecoverySuggestion(),
                      QStringLiteral("Please check your URL parameter names and syntax"));
        } else {
            EXPECT_EQ(result.error->localizedFailureReason(),
                      QStringLiteral("There was an error creating a URL from the given string"));
            EXPECT_EQ(result.error->localizedRecoverySuggestion(),
                      QStringLiteral("Please make sure your URL is valid"));
        }
    }
}

} // namespace
