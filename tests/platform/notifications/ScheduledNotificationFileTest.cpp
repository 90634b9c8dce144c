/*
 * Tests the SQLite file that holds scheduled notifications, mostly through what a fresh
 * ScheduledNotificationFile reads back after something has happened to the file. The cases cover
 * moving in an older JSON schedule, damaged rows and files, a writer killed during a save, and
 * several threads saving to a new file at once. Each test works in a temporary directory, and
 * reopening the file there shows what really reached the disk.
 */
#include "platform/notifications/ScheduledNotificationFile.h"

#include "platform/core/Log.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <latch>
#include <random>
#include <thread>

namespace {

using platform::notifications::ScheduledNotificationFile;
using platform::notifications::UserNotification;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

const QString kFileName = QStringLiteral("scheduled-notifications.sqlite");
const QString kLegacyFileName = QStringLiteral("scheduled-notifications.json");

// Reduces a list to its titles, in order, so that one comparison covers both content and sequence.
QStringList titles(const std::vector<UserNotification>& notifications)
{
    QStringList result;
    for (const UserNotification& notification : notifications) {
        result.append(notification.title());
    }
    return result;
}

// Changes the database behind the class's back, through a connection of its own, to create states
// the class would not write itself.
void runSql(const QString& path, const char* sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
}

TEST(ScheduledNotificationFile, AScheduleOfTheOlderFormatIsMovedInOnFirstOpen)
{
    QTemporaryDir directory;
    // As the earlier versions wrote it: one JSON document, in list order.
    QFile legacy(directory.filePath(kLegacyFileName));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // The list order deliberately differs from the date order: the first entry has the latest date
    // and the second has none, so sorting by date would be noticed. The third leaves out most
    // fields, which must not keep it from being moved.
    legacy.write(R"({"notifications":[)"
                 R"({"identifier":"r1+1","title":"Water plants","subtitle":"Due now","informativeText":"",)"
                 R"("playsSound":true,"hasActionButton":true,"actionButtonTitle":"Snooze",)"
                 R"("userInfo":{"NOTIFICATION_REMINDER_ID":"r1"},"deliveryDate":1700000060000},)"
                 R"({"identifier":"undated","title":"Call","subtitle":"","informativeText":"",)"
                 R"("playsSound":false,"hasActionButton":false,"actionButtonTitle":"","userInfo":{}},)"
                 R"({"identifier":"r2+1","title":"Ünïcode & <b>","deliveryDate":1700000000000}]})");
    legacy.close();

    ScheduledNotificationFile file(directory.path());
    const std::vector<UserNotification> moved = file.read();
    ASSERT_EQ(titles(moved), (QStringList{"Water plants", "Call", "Ünïcode & <b>"})) << "in the file's order";
    EXPECT_EQ(moved[0].identifier(), QStringLiteral("r1+1"));
    EXPECT_EQ(moved[0].subtitle(), QStringLiteral("Due now"));
    EXPECT_EQ(moved[0].deliveryDate(), 1700000060000);
    EXPECT_TRUE(moved[0].playsSound());
    EXPECT_TRUE(moved[0].hasActionButton());
    EXPECT_EQ(moved[0].actionButtonTitle(), QStringLiteral("Snooze"));
    EXPECT_EQ(moved[0].userInfoValue(QStringLiteral("NOTIFICATION_REMINDER_ID")), QStringLiteral("r1"));
    // A missing date stays missing and doesn't turn into zero.
    EXPECT_EQ(moved[1].deliveryDate(), std::nullopt);
    EXPECT_FALSE(QFile::exists(directory.filePath(kLegacyFileName))) << "moved, not copied";

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(directory.filePath(kFileName)).constData(), &info), 0);
    // Only the owner may read or write the file, as reminders are private.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UserNotification later;
    later.setIdentifier(QStringLiteral("later"));
    // One call both adds and removes: the first list is saved and the identifiers in the second
    // are deleted. Three entries were moved in, so three remain.
    ASSERT_TRUE(file.apply({later}, {QStringLiteral("undated")}));
    EXPECT_EQ(titles(ScheduledNotificationFile(directory.path()).read()),
              (QStringList{"Water plants", "Ünïcode & <b>", ""}))
        << "a change goes after what was moved in";
}

TEST(ScheduledNotificationFile, RowsThatAreNoNotificationAndFilesThatAreNoDatabaseAreSkipped)
{
    struct Case {
        const char* name;
        const char* sql;     // run on a file holding "a" and "b"
        QByteArray contents; // or the whole file's bytes
        QStringList expected;
        const char* logged;
    };
    // Damage is contained as narrowly as it can be. A row without a usable identifier or date is
    // skipped with a log message, and the other row survives. Broken user info costs only that
    // info, so the row stays and nothing is logged. With the table gone or the file no database at
    // all, the read gives an empty list and logs it.
    for (const Case& c : {
             Case{
                 "no identifier", "UPDATE scheduled SET identifier = '' WHERE identifier = 'a'", {}, {"B"}, "skipping"},
             Case{"date not a number",
                  "UPDATE scheduled SET deliveryDate = 'soon' WHERE identifier = 'a'",
                  {},
                  {"B"},
                  "skipping"},
             Case{"user info not JSON",
                  "UPDATE scheduled SET userInfo = '{[' WHERE identifier = 'a'",
                  {},
                  {"A", "B"},
                  nullptr},
             Case{"table missing", "DROP TABLE scheduled", {}, {}, "ignoring the unreadable"},
             Case{"not a database", nullptr, QByteArray(4096, 'x'), {}, "ignoring the unreadable"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir directory;
        const QString path = directory.filePath(kFileName);
        {
            UserNotification a;
            a.setIdentifier(QStringLiteral("a"));
            a.setTitle(QStringLiteral("A"));
            a.setUserInfo({{QStringLiteral("key"), QStringLiteral("value")}});
            UserNotification b = a;
            b.setIdentifier(QStringLiteral("b"));
            b.setTitle(QStringLiteral("B"));
            // The temporary object is gone at the end of this statement, so the damage below is
            // done to a file that nobody here holds open.
            ASSERT_TRUE(ScheduledNotificationFile(directory.path()).write({a, b}));
        }
        if (c.sql) {
            runSql(path, c.sql);
        } else {
            // SQLite's write-ahead log belongs to the old database, and left behind it could bring
            // old content into the replaced file.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.contents);
        }
        // Has to exist before the file is opened and read, or the messages would be missed.
        platform::Log::Capture log;

        ScheduledNotificationFile file(directory.path());
        const std::vector<UserNotification> read = file.read();

        EXPECT_EQ(titles(read), c.expected);
        if (c.logged) {
            EXPECT_TRUE(log.messages().join(u'\n').contains(QLatin1String(c.logged)))
                << log.messages().join(u'\n').toStdString();
        } else {
            // The first entry is a, the one whose user info was broken; b still has its own.
            EXPECT_TRUE(read.front().userInfo().empty());
        }
        UserNotification next;
        next.setIdentifier(QStringLiteral("next"));
        next.setTitle(QStringLiteral("N"));
        // A database that opens but lacks its table is not repaired: the save reports failure. In
        // the other cases, saving works again at once.
        if (c.sql && QByteArray(c.sql).startsWith("DROP")) {
            EXPECT_FALSE(file.apply({next}, {})) << "logged, never a crash";
        } else {
            ASSERT_TRUE(file.apply({next}, {})) << "the file is usable again";
            EXPECT_EQ(titles(ScheduledNotificationFile(directory.path()).read()).last(), QStringLiteral("N"));
        }
        // Only the file that was no database is renamed, so its bytes stay available while a new
        // one takes its place.
        if (!c.sql) {
            EXPECT_TRUE(QFile::exists(path + QStringLiteral(".unreadable"))) << "kept aside";
        }
    }
}

TEST(ScheduledNotificationFile, AWriterKilledInTheMiddleOfASaveLosesNothingSavedBefore)
{
    // Large enough that each save takes a while, so the kill lands inside one.
    constexpr int kCount = 3000;
    // All rounds use the same directory, so each writer also starts from whatever the previous
    // kill left behind.
    constexpr int kKills = 6;
    // The fixed seed repeats the same sequence of delays in each run, though where the kill lands
    // still depends on the machine.
    std::mt19937 random(1312);
    QTemporaryDir directory;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.start(QStringLiteral(TARN_SCHEDULE_WRITER_PATH), {directory.path(), QString::number(kCount)});
        // Without a first reported save there would be nothing to compare against after the kill.
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << "the writer saved a first round";
        // Waits between 0 and 40 milliseconds, so the kills hit different points of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 40)(random)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        const QStringList reported =
            QString::fromLatin1(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(reported.isEmpty());
        // Each output line is the number of a finished save, and the titles in that save carry the
        // same number.
        const long lastReported = reported.last().toLong();

        const std::vector<UserNotification> survived = ScheduledNotificationFile(directory.path()).read();

        ASSERT_EQ(survived.size(), static_cast<std::size_t>(kCount)) << "the whole schedule";
        const QStringList rounds = titles(survived);
        // A single distinct title means the rows come from one save. Two would mean a new save had
        // partly overwritten an old one.
        EXPECT_EQ(QSet<QString>(rounds.begin(), rounds.end()).size(), 1) << "all of one save, none of a half";
        const long round = rounds.front().toLong();
        // The writer may be killed after a save is complete but before reporting it, so one round
        // more is allowed. If 7 was the last report, the file may hold 7 or 8, but not 6 or 9.
        EXPECT_GE(round, lastReported) << "every save reported is kept";
        EXPECT_LE(round, lastReported + 1);
    }
}

TEST(ScheduledNotificationFile, ProcessesOpeningANewFileAtOnceAllSave)
{
    // The application and its agent open the file at the same moment, often
    // when neither has made it yet; no save may be lost to the other's
    // creation or migration of it.
    constexpr int kRounds = 40;
    // Four threads, each with a file object of its own, stand in for separate processes. The many
    // rounds, each in a new directory, give a rare clash the chance to occur.
    constexpr int kOpeners = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir directory;
        std::latch start(kOpeners);
        // Uses char because vector<bool> packs its elements into shared bytes, and threads writing
        // neighbouring ones would then race.
        std::vector<char> saved(kOpeners, 0);
        std::vector<std::thread> openers;
        for (int opener = 0; opener < kOpeners; ++opener) {
            // The loop counter is captured by value because it moves on while the thread runs. The
            // rest is captured by reference and outlives the threads, which are joined below.
            openers.emplace_back([&, opener] {
                ScheduledNotificationFile file(directory.path());
                UserNotification notification;
                notification.setIdentifier(QString::number(opener));
                notification.setTitle(QString::number(opener));
                // Holds each thread until all four are ready, so that the saves start together.
                start.arrive_and_wait();
                saved[static_cast<std::size_t>(opener)] = file.apply({notification}, {});
            });
        }
        for (std::thread& opener : openers) {
            opener.join();
        }

        // A successful save is stored as 1, so a count of four means that none was refused.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), 1), kOpeners) << "every save reported as done";
        QStringList kept = titles(ScheduledNotificationFile(directory.path()).read());
        // Which thread saves first is down to chance, so only the set of titles can be compared.
        kept.sort();
        EXPECT_EQ(kept, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    }
}

} // namespace
