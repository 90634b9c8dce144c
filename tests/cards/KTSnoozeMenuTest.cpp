/*
 * Builds a snooze menu under a hand-set clock, triggers its entries and compares what reaches a
 * recording delegate with golden dates. The clock and the morning and evening hours have to be set
 * before the menu is made, because its list of entries depends on them; the dates are worked out
 * later, when an entry is chosen. The dates hold only in a local time zone that goes from +01:00
 * to +02:00 on 29 March 2026 and back on 25 October. The resource directory comes from an
 * environment variable, and the database lives in a temporary directory of its own for each test.
 */
#include "cards/KTSnoozeMenu.h"

#include "cards/KTSnoozeMenuDelegate.h"

#include "model/KTDatabase.h"
#include "model/KTReminderObject.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/core/Bundle.h"
#include "platform/strings/Localized.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <vector>

namespace {

// Golden dates are written with their offset from UTC, so that a time that a
// daylight-saving change repeats is named without doubt.
KTDate at(const char* isoDateTime)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate);
    // An ASSERT needs a function that returns void, so a mistyped date is reported here and the
    // test runs on with it.
    EXPECT_TRUE(dateTime.isValid()) << isoDateTime;
    return KTDate(dateTime.toMSecsSinceEpoch());
}

// Null stands for no date, which gives the same type as the recorded date and lets the two be
// compared directly.
std::optional<KTDate> optionalAt(const char* isoDateTime)
{
    if (!isoDateTime) {
        return std::nullopt;
    }
    return at(isoDateTime);
}

// One call as the delegate received it. The shared pointer keeps a reported reminder alive for as
// long as the record exists.
struct Snooze {
    std::shared_ptr<KTReminderObject> reminder;
    QWidget* stackItem = nullptr;
    std::optional<KTDate> date;
};

// Keeps the two kinds of call in separate lists, in order of arrival, so a test can also show that
// the other kind never came.
class RecordingDelegate : public QObject, public KTSnoozeMenuDelegate {
public:
    void shouldSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem,
                                  std::optional<KTDate> date) override
    {
        snoozes.push_back({reminder, stackItem, date});
    }
    void didRequestCustomSnoozePickerWithStackItem(QWidget* stackItem) override { pickerRequests.push_back(stackItem); }

    std::vector<Snooze> snoozes;
    std::vector<QWidget*> pickerRequests;
};

class KTSnoozeMenuTest : public ::testing::Test {
protected:
    // The database file goes into the temporary directory and its model comes from the test
    // resources. The initialisers rely on the order of the members: directory, then database, then
    // manager.
    KTSnoozeMenuTest()
        : database(std::make_unique<KTDatabase>(directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                qEnvironmentVariable("TARN_TEST_RESOURCES") +
                                                    QStringLiteral("/Quenlow.momd")))
        , manager(std::make_unique<KTReminderManager>(*database, std::make_shared<KTNoAccountCloudKitManager>()))
    {
        const QDir resources(qEnvironmentVariable("TARN_TEST_RESOURCES"));
        // The bundle root lies two levels above the resources, so /a/b/c gives /a. The localised
        // texts are looked up after this is set.
        platform::Bundle::overrideMainBundlePath(QDir::cleanPath(resources.filePath(QStringLiteral("../.."))));
    }

    // The settings and the bundle path are shared by the whole process, so they are put back for
    // the next test. The manager goes before the queue is drained, so that work it leaves behind
    // runs while the database and its directory still exist.
    ~KTSnoozeMenuTest() override
    {
        KTSettingsObject::sharedSettings().setMorningHour(kDefaultMorningHour);
        KTSettingsObject::sharedSettings().setEveningHour(kDefaultEveningHour);
        platform::Bundle::overrideMainBundlePath({});
        manager.reset();
        tests::drainMainQueue();
    }

    // Writes to the shared settings, not to a menu. Call it before the menu is made, since whether
    // tonight is offered is settled by then.
    static void setHours(std::uint64_t morning, std::uint64_t evening)
    {
        KTSettingsObject::sharedSettings().setMorningHour(morning);
        KTSettingsObject::sharedSettings().setEveningHour(evening);
    }

    // The caller owns the menu and must drop it before the fixture ends; as a local of the test
    // body it does so by itself. A null reminder is allowed.
    std::unique_ptr<KTSnoozeMenu> makeMenu(const std::shared_ptr<KTReminderObject>& reminder)
    {
        auto menu = std::make_unique<KTSnoozeMenu>(reminder, &card, *manager);
        menu->setKtDelegate(&delegate);
        return menu;
    }

    // Separators are passed over first, because an action without data reads as 0 and could be
    // taken for a tag of that value. Gives null when the menu lacks the entry, as it does for
    // tonight after the evening hour.
    static QAction* itemWithTag(const KTSnoozeMenu& menu, KTSnoozeMenu::Tag tag)
    {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->data().toInt() == tag) {
                return action;
            }
        }
        return nullptr;
    }

    // A separator becomes "-", so one comparison covers the texts, their order and the place of
    // the dividing line.
    static QStringList titles(const KTSnoozeMenu& menu)
    {
        QStringList result;
        for (QAction* action : menu.actions()) {
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }

    // The hours the destructor writes back, and so the ones the next test starts with.
    static constexpr std::uint64_t kDefaultMorningHour = 8;
    static constexpr std::uint64_t kDefaultEveningHour = 18;

    // Destroyed last of these members, after the database whose file it holds.
    QTemporaryDir directory;
    std::unique_ptr<KTDatabase> database;
    std::unique_ptr<KTReminderManager> manager;
    QWidget card;
    RecordingDelegate delegate;
};

// Lets a test name an entry by its key and not by its wording. A lookup that only gave the key
// back would be caught where "This Evening" is expected.
QString text(const char* key)
{
    return platform::Localized(QString::fromLatin1(key));
}

TEST_F(KTSnoozeMenuTest, OffersTonightOnlyBeforeTheEveningHour)
{
    struct Case {
        const char* now;
        std::uint64_t eveningHour;
        bool offersTonight;
    };
    // The cases come in pairs around the limit. With the evening at 18, 17:59 still offers tonight
    // and 18:00 no longer does, so the hour itself is already too late. Midnight starts a new day
    // and brings the entry back.
    const Case cases[] = {
        {"2026-03-10T17:59:00+01:00", 18, true},
        {"2026-03-10T18:00:00+01:00", 18, false},
        {"2026-03-10T23:59:00+01:00", 18, false},
        {"2026-03-10T00:00:00+01:00", 18, true},
        {"2026-03-10T07:59:00+01:00", 8, true},
        {"2026-03-10T08:00:00+01:00", 8, false},
        // An evening at 24 is the coming midnight, still ahead at any hour.
        {"2026-03-10T23:59:00+01:00", 24, true},
        {"2026-03-10T00:00:00+01:00", 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " evening " << c.eveningHour);
        tests::ManualClockScope clock(at(c.now).milliseconds());
        setHours(kDefaultMorningHour, c.eveningHour);
        // Made after the clock and the hours are set, and anew for each case, because a menu keeps
        // the entries it was built with.
        const auto menu = makeMenu(nullptr);

        // Only the third place varies; the other entries must keep their order whether or not
        // tonight stands between them.
        QStringList expected = {text("Snooze_15_minutes"), text("Snooze_1_hour")};
        if (c.offersTonight) {
            expected << text("Snooze_Until_Tonight");
        }
        expected << text("Snooze_1_day") << text("Date_Weekend_Preset") << QStringLiteral("-")
                 << text("Snooze_Select_Date");
        EXPECT_EQ(titles(*menu), expected);
    }
}

TEST_F(KTSnoozeMenuTest, IsTitledAndAtLeast180Wide)
{
    tests::ManualClockScope clock(at("2026-03-10T14:00:00+01:00").milliseconds());
    const auto menu = makeMenu(nullptr);

    EXPECT_EQ(menu->title(), QStringLiteral("Snooze"));
    EXPECT_EQ(menu->minimumWidth(), 180);
    EXPECT_EQ(text("Snooze_Until_Tonight"), QStringLiteral("This Evening"));
    // The separator is checked along with the entries.
    for (QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
}

TEST_F(KTSnoozeMenuTest, ReportsTheDateOfEachFixedChoice)
{
    // One choice at one moment. The label names the case in a failure message, since many cases
    // share a tag.
    struct Case {
        const char* label;
        const char* now;
        std::uint64_t morningHour;
        std::uint64_t eveningHour;
        KTSnoozeMenu::Tag tag;
        const char* dueDate; // null: an undated reminder
        const char* expected;
    };
    // An hour of 24 means two things. As the evening hour it rolls on: 10 March at 23:30 gives 11
    // March at 00:00. As the morning hour it counts as 0 and stays on its day: one day after 10
    // March is 11 March at 00:00, not the 12th. One day counts from today and takes only the time
    // from the due date, so a reminder due 2 March at 09:30 moves to 11 March. Minutes and hours
    // are elapsed time, while a due time that the clocks skip, 02:30 on 29 March, falls back to
    // 01:30.
    const Case cases[] = {
        {"15 minutes", "2026-03-10T14:00:00+01:00", 8, 18, KTSnoozeMenu::TagFifteenMinutes, nullptr,
         "2026-03-10T14:15:00+01:00"},
        {"1 hour", "2026-03-10T14:00:00+01:00", 8, 18, KTSnoozeMenu::TagOneHour, nullptr, "2026-03-10T15:00:00+01:00"},
        {"tonight", "2026-03-10T14:20:00+01:00", 8, 18, KTSnoozeMenu::TagTonight, nullptr, "2026-03-10T18:00:00+01:00"},
        {"tonight at 24 is the coming midnight", "2026-03-10T23:30:00+01:00", 8, 24, KTSnoozeMenu::TagTonight, nullptr,
         "2026-03-11T00:00:00+01:00"},
        {"1 day keeps the due time", "2026-03-10T14:00:00+01:00", 8, 18, KTSnoozeMenu::TagOneDay,
         "2026-03-02T09:30:00+01:00", "2026-03-11T09:30:00+01:00"},
        {"1 day undated at the morning hour", "2026-03-10T14:00:00+01:00", 8, 18, KTSnoozeMenu::TagOneDay, nullptr,
         "2026-03-11T08:00:00+01:00"},
        {"1 day undated, morning at 24", "2026-03-10T14:00:00+01:00", 24, 18, KTSnoozeMenu::TagOneDay, nullptr,
         "2026-03-11T00:00:00+01:00"},
        {"weekend", "2026-03-10T14:00:00+01:00", 8, 18, KTSnoozeMenu::TagWeekend, nullptr, "2026-03-14T08:00:00+01:00"},
        {"weekend, morning at 24", "2026-03-10T14:00:00+01:00", 24, 18, KTSnoozeMenu::TagWeekend, nullptr,
         "2026-03-14T00:00:00+01:00"},
        // Spring forward: 29 March 2026, 02:00 CET becomes 03:00 CEST.
        {"15 minutes across the gap", "2026-03-29T01:50:00+01:00", 8, 18, KTSnoozeMenu::TagFifteenMinutes, nullptr,
         "2026-03-29T03:05:00+02:00"},
        {"1 hour across the gap", "2026-03-29T01:50:00+01:00", 8, 18, KTSnoozeMenu::TagOneHour, nullptr,
         "2026-03-29T03:50:00+02:00"},
        {"tonight after the gap", "2026-03-29T01:50:00+01:00", 8, 18, KTSnoozeMenu::TagTonight, nullptr,
         "2026-03-29T18:00:00+02:00"},
        {"1 day onto a skipped due time", "2026-03-28T10:00:00+01:00", 8, 18, KTSnoozeMenu::TagOneDay,
         "2026-03-20T02:30:00+01:00", "2026-03-29T01:30:00+01:00"},
        {"1 day undated across the gap", "2026-03-28T10:00:00+01:00", 8, 18, KTSnoozeMenu::TagOneDay, nullptr,
         "2026-03-29T08:00:00+02:00"},
        {"weekend from a Saturday is the next one", "2026-03-28T10:00:00+01:00", 8, 18, KTSnoozeMenu::TagWeekend,
         nullptr, "2026-04-04T08:00:00+02:00"},
        // Fall back: 25 October 2026, 03:00 CEST becomes 02:00 CET.
        {"15 minutes in the repeated hour", "2026-10-25T02:30:00+02:00", 8, 18, KTSnoozeMenu::TagFifteenMinutes,
         nullptr, "2026-10-25T02:45:00+02:00"},
        {"1 hour into the repeated hour", "2026-10-25T02:30:00+02:00", 8, 18, KTSnoozeMenu::TagOneHour, nullptr,
         "2026-10-25T02:30:00+01:00"},
        {"tonight after the change", "2026-10-25T02:30:00+02:00", 8, 18, KTSnoozeMenu::TagTonight, nullptr,
         "2026-10-25T18:00:00+01:00"},
        {"1 day over the long day", "2026-10-24T22:00:00+02:00", 8, 18, KTSnoozeMenu::TagOneDay,
         "2026-10-10T09:00:00+02:00", "2026-10-25T09:00:00+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tests::ManualClockScope clock(at(c.now).milliseconds());
        setHours(c.morningHour, c.eveningHour);
        tests::ReminderBuilder builder;
        builder.titled(QStringLiteral("Water the plants"));
        // Without a due date the builder is left alone, and the choice of one day has to fall back
        // on the morning hour.
        if (c.dueDate) {
            builder.dueAt(at(c.dueDate));
        }
        // Held here until the checks are done, because the menu does not keep a reminder alive.
        const std::shared_ptr<KTReminderObject> reminder = builder.build();
        // A recorder for each case starts with empty lists, and being declared before the menu it
        // also outlives it.
        RecordingDelegate recording;
        KTSnoozeMenu menu(reminder, &card, *manager);
        menu.setKtDelegate(&recording);

        QAction* item = itemWithTag(menu, c.tag);
        // Stops the test here, since the next line would call through a null pointer.
        ASSERT_NE(item, nullptr);
        item->trigger();

        ASSERT_EQ(recording.snoozes.size(), 1u);
        // Compares pointers: the delegate must get this very reminder, not an equal one.
        EXPECT_EQ(recording.snoozes[0].reminder, reminder);
        EXPECT_EQ(recording.snoozes[0].stackItem, &card);
        EXPECT_EQ(recording.snoozes[0].date, optionalAt(c.expected));
        EXPECT_TRUE(recording.pickerRequests.empty());
    }
}

TEST_F(KTSnoozeMenuTest, WorksOutTheDateWhenTheEntryIsChosen)
{
    tests::ManualClockScope clock(at("2026-03-10T17:59:00+01:00").milliseconds());
    const auto menu = makeMenu(nullptr);
    // Makes sure the entry exists at 17:59, one minute before the limit; otherwise the check after
    // the clock moves would prove nothing.
    ASSERT_NE(itemWithTag(*menu, KTSnoozeMenu::TagTonight), nullptr);

    // Given the menu stayed open past the evening hour
    clock.clock().setNow(at("2026-03-10T19:10:00+01:00").milliseconds());

    // Then tonight is still offered, and the choices count from the moment of the choice
    ASSERT_NE(itemWithTag(*menu, KTSnoozeMenu::TagTonight), nullptr);
    itemWithTag(*menu, KTSnoozeMenu::TagFifteenMinutes)->trigger();
    ASSERT_EQ(delegate.snoozes.size(), 1u);
    // 19:10 plus 15 minutes. A date fixed when the menu was built would be 18:14.
    EXPECT_EQ(delegate.snoozes[0].date, at("2026-03-10T19:25:00+01:00"));
    // Past the evening hour the evening's choice falls on the next evening.
    itemWithTag(*menu, KTSnoozeMenu::TagTonight)->trigger();
    ASSERT_EQ(delegate.snoozes.size(), 2u);
    EXPECT_EQ(delegate.snoozes[1].date, at("2026-03-11T18:00:00+01:00"));
}

TEST_F(KTSnoozeMenuTest, SelectDateAsksForThePickerOnly)
{
    tests::ManualClockScope clock(at("2026-03-10T14:00:00+01:00").milliseconds());
    // The pointer to the reminder is a temporary that ends with this statement. Nothing below
    // looks at the reminder.
    const auto menu = makeMenu(tests::ReminderBuilder().titled(QStringLiteral("Call Ana")).build());

    itemWithTag(*menu, KTSnoozeMenu::TagSelectDate)->trigger();

    // The card comes along so that the receiver knows which one asked; the list must hold it
    // exactly once.
    EXPECT_EQ(delegate.pickerRequests, std::vector<QWidget*>{&card});
    EXPECT_TRUE(delegate.snoozes.empty());
}

TEST_F(KTSnoozeMenuTest, PassesOnAReminderAndCardThatWentAway)
{
    tests::ManualClockScope clock(at("2026-03-10T14:00:00+01:00").milliseconds());
    auto reminder =
        tests::ReminderBuilder().titled(QStringLiteral("Call Ana")).dueAt(at("2026-03-09T09:30:00+01:00")).build();
    auto goneCard = std::make_unique<QWidget>();
    KTSnoozeMenu menu(reminder, goneCard.get(), *manager);
    menu.setKtDelegate(&delegate);

    // Drops the test's own hold on both. If the menu held the reminder strongly, the delegate
    // would get it below instead of null.
    reminder.reset();
    goneCard.reset();
    itemWithTag(menu, KTSnoozeMenu::TagOneDay)->trigger();

    // The choice is still reported although both are gone. Had the reminder been there, its 09:30
    // would have been kept and the date would be 11 March at 09:30.
    ASSERT_EQ(delegate.snoozes.size(), 1u);
    EXPECT_EQ(delegate.snoozes[0].reminder, nullptr);
    EXPECT_EQ(delegate.snoozes[0].stackItem, nullptr);
    // Without a due date the next day's choice falls at the morning hour.
    EXPECT_EQ(delegate.snoozes[0].date, at("2026-03-11T08:00:00+01:00"));
}

TEST_F(KTSnoozeMenuTest, ADelegateThatWentAwayHearsNothing)
{
    tests::ManualClockScope clock(at("2026-03-10T14:00:00+01:00").milliseconds());
    KTSnoozeMenu menu(nullptr, &card, *manager);
    auto gone = std::make_unique<RecordingDelegate>();
    menu.setKtDelegate(gone.get());
    gone.reset();

    // The menu has to notice by itself that its delegate was destroyed, as nobody calls
    // setKtDelegate() again.
    EXPECT_EQ(menu.ktDelegate(), nullptr);
    // One entry for each kind of call. There is nobody left to record them, so the test passes by
    // getting through both without touching the destroyed delegate.
    itemWithTag(menu, KTSnoozeMenu::TagOneHour)->trigger();
    itemWithTag(menu, KTSnoozeMenu::TagSelectDate)->trigger();
}

TEST_F(KTSnoozeMenuTest, AClickOnAnEntryReportsItsChoice)
{
    tests::ManualClockScope clock(at("2026-03-10T14:00:00+01:00").milliseconds());
    const auto menu = makeMenu(nullptr);
    // Unlike exec(), popup() returns at once, so the test can send the events itself once the menu
    // is up.
    menu->popup(QPoint(40, 40));
    tests::drainMainQueue();
    ASSERT_TRUE(menu->isVisible());
    menu->grab().save(QDir::temp().filePath(QStringLiteral("KTSnoozeMenu.png")));

    // The geometry is in the menu's own coordinates; the events carry the global position as well.
    const QPoint centre = menu->actionGeometry(itemWithTag(*menu, KTSnoozeMenu::TagOneHour)).center();
    const QPoint global = menu->mapToGlobal(centre);
    // Move, press, release, in the order of a real click. QMenu acts on the release, if the entry
    // under the pointer is its current one.
    QMouseEvent move(QEvent::MouseMove, centre, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu.get(), &move);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu.get(), &press);
    // The left button caused the event but is no longer held, hence NoButton for the state, where
    // the press has LeftButton for both.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu.get(), &release);

    ASSERT_EQ(delegate.snoozes.size(), 1u);
    EXPECT_EQ(delegate.snoozes[0].date, at("2026-03-10T15:00:00+01:00"));
    // Choosing an entry also closes the menu.
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
