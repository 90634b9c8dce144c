/*
 * Tests a typed settings store in which a suite name stands for an ini file in the config folder,
 * setters report success as a bool, and getters give zero, false or nothing for absent values.
 * Many tests take a suite named after themselves, write through one UserDefaults and read back
 * through a second instance or through reopenedFromFile, which parses a copy of the file. Others
 * look at the file's mode, its inode, its lock or its writer guard to check privacy, needless
 * rewrites and how threads and processes share a suite.
 */
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace {

using platform::UserDefaults;

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// A suite of its own for every test, so that no test sees another's values.
QString suiteForCurrentTest(const QString& suffix = {})
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized gtest names contain a slash, which a suite name may not, so slashes become
    // underscores.
    return QStringLiteral("test.%1.%2%3")
        .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()), suffix)
        .replace(u'/', u'_');
}

// Gives only the permission bits, and 0 when stat fails, which no test here expects as a mode.
mode_t fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 0777;
}

// Tells whether a path still leads to the same file. A store that saves by renaming a new file
// over the old one changes the inode, so an equal number means no rewrite. Returns 0 when stat
// fails.
ino_t fileInode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Opens a copy of the suite's file as a suite of another name: it is parsed
// afresh, as another process or a later launch would read it.
UserDefaults reopenedFromFile(const UserDefaults& defaults)
{
    const QString copyName = defaults.suiteName() + QStringLiteral(".copy");
    const QString copyPath = QDir(configHome()).filePath(copyName + QStringLiteral(".ini"));
    // QFile::copy does not overwrite, so a copy from an earlier call in the same test has to go
    // first.
    QFile::remove(copyPath);
    // filePath() is empty for a refused suite name and the copy needs a file on disk, so the suite
    // must be a valid one that has been written.
    EXPECT_TRUE(QFile::copy(*defaults.filePath(), copyPath));
    return UserDefaults(copyName);
}

// Holds each of the 256 byte values once, including zero and the line ends that a text file would
// treat specially.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

TEST(UserDefaults, AbsentValuesReadAsNoZeroOrNothing)
{
    const UserDefaults defaults(suiteForCurrentTest());
    const QString key = QStringLiteral("neverWritten");

    EXPECT_FALSE(defaults.boolForKey(key));
    EXPECT_EQ(defaults.integerForKey(key), 0);
    EXPECT_EQ(defaults.doubleForKey(key), 0.0);
    EXPECT_EQ(defaults.stringForKey(key), std::nullopt);
    EXPECT_EQ(defaults.stringArrayForKey(key), std::nullopt);
    EXPECT_EQ(defaults.dataForKey(key), std::nullopt);
    EXPECT_EQ(defaults.dateForKey(key), std::nullopt);
    EXPECT_EQ(defaults.integerArrayForKey(key), std::nullopt);
    // Reading must not have created the key.
    EXPECT_FALSE(defaults.containsKey(key));
}

// Every value is checked in the instance that wrote it, in a second instance
// of the suite, and in a fresh parse of the file the setter left on disk.
TEST(UserDefaults, ValuesSurviveAnotherInstanceAndTheFile)
{
    UserDefaults writer(suiteForCurrentTest());
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

    // Apart from the plain one, these could be mistaken for the file's own syntax: an @ prefix,
    // list commas, line breaks, key and comment signs, a section header. The empty string is a
    // value as well and must not come back as nullopt.
    const std::vector<QString> strings = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("@ByteArray(not data)"),
        QStringLiteral("a, b"),
        QStringLiteral("line\nbreak"),
        QStringLiteral("key=value;#comment"),
        QStringLiteral("ünïcødé ✓ 🃏"),
        QStringLiteral("[Group]"),
    };
    // An empty list and a list of one are easily confused with no value or a single string; the
    // third has a comma inside one element and an empty element.
    const std::vector<QStringList> stringArrays = {
        {}, {QStringLiteral("one")}, {QStringLiteral("a, b"), QString(), QStringLiteral("c")}};
    // The length is passed for the two zero bytes because the literal alone would be cut at the
    // first of them.
    const std::vector<QByteArray> data = {QByteArray(), QByteArray("\0\0", 2), allByteValues(),
                                          QByteArray("@Invalid()")};
    // Zero and a negative value make sure that neither is taken to mean an absent date.
    const std::vector<std::int64_t> dates = {0, 1718000000123, -86400001};
    const std::vector<std::vector<std::int64_t>> integerArrays = {{}, {7}, {-1, 0, kLargest, kSmallest}};
    const std::vector<std::int64_t> integers = {0, -1, kLargest, kSmallest};
    // These are compared for equality later. 0.1 and 1/3 have no exact binary form, so the stored
    // text needs enough digits to give back the very same double.
    const std::vector<double> doubles = {0.1, -2.5e300, 1.0 / 3.0};

    // Builds keys such as integer0 or strings2, so the reading loops can find each value by its
    // kind and index.
    auto key = [](const char* kind, size_t index) {
        return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(index);
    };
    ASSERT_TRUE(writer.setBool(true, QStringLiteral("yes")));
    ASSERT_TRUE(writer.setBool(false, QStringLiteral("no")));
    for (size_t i = 0; i < integers.size(); ++i) {
        ASSERT_TRUE(writer.setInteger(integers[i], key("integer", i)));
    }
    for (size_t i = 0; i < doubles.size(); ++i) {
        ASSERT_TRUE(writer.setDouble(doubles[i], key("double", i)));
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        ASSERT_TRUE(writer.setString(strings[i], key("string", i)));
    }
    for (size_t i = 0; i < stringArrays.size(); ++i) {
        ASSERT_TRUE(writer.setStringArray(stringArrays[i], key("strings", i)));
    }
    for (size_t i = 0; i < data.size(); ++i) {
        ASSERT_TRUE(writer.setData(data[i], key("data", i)));
    }
    for (size_t i = 0; i < dates.size(); ++i) {
        ASSERT_TRUE(writer.setDate(dates[i], key("date", i)));
    }
    for (size_t i = 0; i < integerArrays.size(); ++i) {
        ASSERT_TRUE(writer.setIntegerArray(integerArrays[i], key("integers", i)));
    }

    // Both readers are made after the last write, because the copy holds just what is on disk at
    // this moment.
    const UserDefaults sameSuite(writer.suiteName());
    const UserDefaults fromFile = reopenedFromFile(writer);
    // The cast is needed because the list must have one pointer type, and writer is the one object
    // here that is not const.
    for (const UserDefaults* reader : {static_cast<const UserDefaults*>(&writer), &sameSuite, &fromFile}) {
        SCOPED_TRACE(reader->suiteName().toStdString());
        EXPECT_TRUE(reader->boolForKey(QStringLiteral("yes")));
        EXPECT_FALSE(reader->boolForKey(QStringLiteral("no")));
        // boolForKey also gives false for an absent key, so containsKey is what proves that the
        // false was stored.
        EXPECT_TRUE(reader->containsKey(QStringLiteral("no")));
        for (size_t i = 0; i < integers.size(); ++i) {
            EXPECT_EQ(reader->integerForKey(key("integer", i)), integers[i]);
        }
        for (size_t i = 0; i < doubles.size(); ++i) {
            EXPECT_EQ(reader->doubleForKey(key("double", i)), doubles[i]);
        }
        for (size_t i = 0; i < strings.size(); ++i) {
            EXPECT_EQ(reader->stringForKey(key("string", i)), strings[i]) << i;
        }
        for (size_t i = 0; i < stringArrays.size(); ++i) {
            EXPECT_EQ(reader->stringArrayForKey(key("strings", i)), stringArrays[i]) << i;
        }
        for (size_t i = 0; i < data.size(); ++i) {
            EXPECT_EQ(reader->dataForKey(key("data", i)), data[i]) << i;
        }
        for (size_t i = 0; i < dates.size(); ++i) {
            EXPECT_EQ(reader->dateForKey(key("date", i)), dates[i]) << i;
        }
        for (size_t i = 0; i < integerArrays.size(); ++i) {
            EXPECT_EQ(reader->integerArrayForKey(key("integers", i)), integerArrays[i]) << i;
        }
    }
}

TEST(UserDefaults, WritingNothingRemovesTheKey)
{
    // One row for each kind of value: how to store something, how to store nothing, and how to
    // tell that the getter finds nothing. The rows run one after another on the same key, so each
    // has to leave it absent for the next.
    struct Case {
        const char* kind;
        std::function<bool(UserDefaults&, const QString&)> writeValue;
        std::function<bool(UserDefaults&, const QString&)> writeNothing;
        std::function<bool(const UserDefaults&, const QString&)> readsNothing;
    };
    // The flag row clears its key through remove, while the other rows pass nullopt to their
    // setter.
    const std::vector<Case> cases = {
        {"string", [](UserDefaults& d, const QString& k) { return d.setString(QStringLiteral("token"), k); },
         [](UserDefaults& d, const QString& k) { return d.setString(std::nullopt, k); },
         [](const UserDefaults& d, const QString& k) { return !d.stringForKey(k); }},
        {"data", [](UserDefaults& d, const QString& k) { return d.setData(QByteArray("archive"), k); },
         [](UserDefaults& d, const QString& k) { return d.setData(std::nullopt, k); },
         [](const UserDefaults& d, const QString& k) { return !d.dataForKey(k); }},
        {"date", [](UserDefaults& d, const QString& k) { return d.setDate(1718000000000, k); },
         [](UserDefaults& d, const QString& k) { return d.setDate(std::nullopt, k); },
         [](const UserDefaults& d, const QString& k) { return !d.dateForKey(k); }},
        {"string array",
         [](UserDefaults& d, const QString& k) {
             return d.setStringArray(QStringList{"a", "b"}, k);
         },
         [](UserDefaults& d, const QString& k) { return d.setStringArray(std::nullopt, k); },
         [](const UserDefaults& d, const QString& k) { return !d.stringArrayForKey(k); }},
        {"integer array",
         [](UserDefaults& d, const QString& k) {
             return d.setIntegerArray(std::vector<std::int64_t>{1, 2}, k);
         },
         [](UserDefaults& d, const QString& k) { return d.setIntegerArray(std::nullopt, k); },
         [](const UserDefaults& d, const QString& k) { return !d.integerArrayForKey(k); }},
        {"flag by remove", [](UserDefaults& d, const QString& k) { return d.setBool(true, k); },
         [](UserDefaults& d, const QString& k) { return d.remove(k); },
         [](const UserDefaults& d, const QString& k) { return !d.boolForKey(k); }},
    };

    UserDefaults defaults(suiteForCurrentTest());
    const QString neighbour = QStringLiteral("neighbour");
    // Stays in the suite through all rows, to show that removing one key leaves the others in
    // place.
    ASSERT_TRUE(defaults.setInteger(5, neighbour));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString key = QStringLiteral("ktCloudKitPrivateDBChangeToken");
        ASSERT_TRUE(c.writeValue(defaults, key));
        // Without this, the checks after the removal would also pass if nothing had been stored.
        ASSERT_TRUE(defaults.containsKey(key));

        EXPECT_TRUE(c.writeNothing(defaults, key));

        EXPECT_FALSE(defaults.containsKey(key));
        EXPECT_TRUE(c.readsNothing(defaults, key));
        // The key must be gone from the disk too, or it would come back at the next launch.
        EXPECT_FALSE(reopenedFromFile(defaults).containsKey(key));
        EXPECT_EQ(defaults.integerForKey(neighbour), 5);
    }
}

TEST(UserDefaults, WritingWhatTheFileHoldsLeavesTheFileAlone)
{
    UserDefaults defaults(suiteForCurrentTest());
    ASSERT_TRUE(defaults.setString(QStringLiteral("text"), QStringLiteral("identifier")));
    ASSERT_TRUE(defaults.setData(allByteValues(), QStringLiteral("token")));
    const QString path = *defaults.filePath();
    const ino_t written = fileInode(path);
    // A 0 means that stat failed, and two failures in a row would make the comparison below pass
    // without a file.
    ASSERT_NE(written, 0u);

    EXPECT_TRUE(defaults.setString(QStringLiteral("text"), QStringLiteral("identifier")));
    EXPECT_TRUE(defaults.setData(allByteValues(), QStringLiteral("token")));
    // Removing an absent key counts as success and, like the two equal writes above, must leave
    // the file as it was.
    EXPECT_TRUE(defaults.remove(QStringLiteral("absent")));
    EXPECT_EQ(fileInode(path), written) << "an unchanged value was written again";

    EXPECT_TRUE(defaults.setString(QStringLiteral("other text"), QStringLiteral("identifier")));
    // A real change does replace the file, which also shows that the inode is a usable sign of a
    // write.
    EXPECT_NE(fileInode(path), written);
    EXPECT_EQ(reopenedFromFile(defaults).stringForKey(QStringLiteral("identifier")), QStringLiteral("other text"));
}

TEST(UserDefaults, ReadingAnotherKindThanWasWritten)
{
    UserDefaults defaults(suiteForCurrentTest());
    ASSERT_TRUE(defaults.setBool(true, QStringLiteral("flag")));
    ASSERT_TRUE(defaults.setInteger(42, QStringLiteral("number")));
    ASSERT_TRUE(defaults.setString(QStringLiteral("hello"), QStringLiteral("text")));
    ASSERT_TRUE(defaults.setData(QByteArray("bytes"), QStringLiteral("data")));
    ASSERT_TRUE(defaults.setDate(1000, QStringLiteral("date")));

    // Uses a second instance and a fresh parse, so the kind of each value has to be recognizable
    // from what was stored.
    for (const UserDefaults& reader : {UserDefaults(defaults.suiteName()), reopenedFromFile(defaults)}) {
        SCOPED_TRACE(reader.suiteName().toStdString());
        // Numbers and flags are one family, stored as text.
        EXPECT_EQ(reader.integerForKey(QStringLiteral("flag")), 1);
        EXPECT_TRUE(reader.boolForKey(QStringLiteral("number")));
        EXPECT_EQ(reader.doubleForKey(QStringLiteral("number")), 42.0);
        EXPECT_EQ(reader.stringForKey(QStringLiteral("number")), QStringLiteral("42"));
        // Everything else reads as absent in another kind.
        EXPECT_EQ(reader.integerForKey(QStringLiteral("text")), 0);
        EXPECT_FALSE(reader.boolForKey(QStringLiteral("text")));
        EXPECT_EQ(reader.dataForKey(QStringLiteral("text")), std::nullopt);
        EXPECT_EQ(reader.dateForKey(QStringLiteral("text")), std::nullopt);
        EXPECT_EQ(reader.stringForKey(QStringLiteral("data")), std::nullopt);
        EXPECT_EQ(reader.integerForKey(QStringLiteral("data")), 0);
        EXPECT_EQ(reader.stringForKey(QStringLiteral("date")), std::nullopt);
        EXPECT_EQ(reader.dataForKey(QStringLiteral("date")), std::nullopt);
        EXPECT_EQ(reader.integerArrayForKey(QStringLiteral("text")), std::nullopt);
    }
}

TEST(UserDefaults, TheFileIsPrivateToTheUser)
{
    struct Case {
        const char* name;
        // Mode of a file put in place before the suite is opened; nullopt leaves it to the store
        // to create the file.
        std::optional<mode_t> existingMode;
    };
    for (const Case& c : {Case{"new file", std::nullopt}, Case{"file left readable by others", 0644},
                          Case{"file left writable by the group", 0664}}) {
        SCOPED_TRACE(c.name);
        // The suffix gives each case a suite and a file of its own, so a mode set in one case
        // cannot carry over to the next.
        const QString suite = suiteForCurrentTest(QString::fromLatin1(c.name).replace(u' ', u'_'));
        const QString path = QDir(configHome()).filePath(suite + QStringLiteral(".ini"));
        if (c.existingMode) {
            QFile existing(path);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.close();
            // The mode of a newly created file depends on the umask, so chmod is used to set
            // exactly the one the case asks for.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.existingMode), 0);
        }
        UserDefaults defaults(suite);

        ASSERT_TRUE(defaults.setString(QStringLiteral("secret"), QStringLiteral("ktUbiquityTokenKey")));

        EXPECT_EQ(fileMode(path), 0600u);
        // The file exists by now, and writing to it again must not widen its mode.
        ASSERT_TRUE(defaults.setInteger(3, QStringLiteral("second")));
        EXPECT_EQ(fileMode(path), 0600u);
    }
}

TEST(UserDefaults, SuiteNamesThatCouldLeaveTheConfigFolderAreRefused)
{
    // Recorded before a refused name is tried and compared at the end, to show that none of them
    // left a file or folder here.
    const QStringList entriesBefore = QDir(configHome()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name :
         {QString(), QStringLiteral("/"), QStringLiteral(".."), QStringLiteral("../escape"), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral(".hidden"), QStringLiteral("/tmp/absolute")}) {
        SCOPED_TRACE(name.toStdString());
        UserDefaults defaults(name);

        // An object with a refused name can still be used but has no file: its setters and
        // synchronize() report false, and the flag reads as absent.
        EXPECT_EQ(defaults.filePath(), std::nullopt);
        EXPECT_FALSE(defaults.setBool(true, QStringLiteral("flag")));
        EXPECT_FALSE(defaults.setData(QByteArray("x"), QStringLiteral("data")));
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("flag")));
        EXPECT_FALSE(defaults.synchronize());
    }
    EXPECT_EQ(QDir(configHome()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    // QDir::filePath returns an absolute name unchanged, so a file made from the last name would
    // lie outside the folder compared above.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute.ini")));
}

TEST(UserDefaults, StandardSuiteIsOneObjectBackedByAFile)
{
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_EQ(&standard, &UserDefaults::standard());
    ASSERT_TRUE(standard.filePath().has_value());
    EXPECT_EQ(QFileInfo(*standard.filePath()).path(), configHome());

    ASSERT_TRUE(standard.setStringArray(QStringList{QStringLiteral("milk")}, QStringLiteral("recentSearches")));

    // A separate object opened by the suite's name must find what was written through standard().
    EXPECT_EQ(UserDefaults(standard.suiteName()).stringArrayForKey(QStringLiteral("recentSearches")),
              QStringList{QStringLiteral("milk")});
}

// Threads each with their own instance of one suite, and all on one shared
// instance, write at once; no write may be lost.
TEST(UserDefaults, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kKeysPerThread = 25;
    const QString suite = suiteForCurrentTest();
    UserDefaults shared(suite);
    std::atomic<int> failedWrites = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Made inside the thread, so eight instances of the suite are at work beside the
            // shared one.
            UserDefaults own(suite);
            for (int k = 0; k < kKeysPerThread; ++k) {
                // Even keys go through the thread's own instance and odd ones through the shared
                // one, 13 and 12 of the 25, so writers meet both across instances and within one.
                UserDefaults& target = (k % 2 == 0) ? own : shared;
                const QString key = QStringLiteral("thread%1/key%2").arg(t).arg(k);
                // k stays below 1000, so each key gets a number of its own: thread 3 writes 3004
                // to its key 4. A value that strayed from another key would be noticed here, and
                // so would a write that its own instance cannot see at once.
                if (!target.setInteger(t * 1000 + k, key) || target.integerForKey(key) != t * 1000 + k) {
                    // Counted instead of asserted, because a gtest ASSERT would only leave the
                    // thread's lambda and not the test.
                    ++failedWrites;
                }
                // Adds one key that all threads write, so they also meet on the same entry.
                shared.setBool(true, QStringLiteral("lastWriter"));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(failedWrites, 0);
    // Copied only after the joins, when all 8 * 25 = 200 numbered keys have to be in the file. A
    // writer that saved an outdated set of values over a newer one would show up as a 0 here.
    const UserDefaults fromFile = reopenedFromFile(shared);
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeysPerThread; ++k) {
            EXPECT_EQ(fromFile.integerForKey(QStringLiteral("thread%1/key%2").arg(t).arg(k)), t * 1000 + k);
        }
    }
}

// A writer that ended between creating the settings layer's lock file and
// writing its owner into it (the application quitting while its sync stored
// a value) left the lock empty: the next write must not wait the half minute
// after which such a lock counts as stale.
TEST(UserDefaults, AnEmptyLockLeftByAWriterThatEndedHoldsUpNoWrite)
{
    // The limit below is half of this, 15 seconds: enough for a slow machine, yet well short of
    // the wait for a stale lock.
    constexpr qint64 kStaleLockMilliseconds = 30'000;
    UserDefaults defaults(suiteForCurrentTest());
    // Makes sure the suite's file exists. The value differs from the later one because an equal
    // write would be skipped and never meet the lock.
    ASSERT_TRUE(defaults.setString(QStringLiteral("before"), QStringLiteral("key")));
    QFile lock(*defaults.filePath() + QStringLiteral(".lock"));
    // Opening for writing creates the file, and closing it straight away leaves it empty, as the
    // ended writer would have.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(defaults.setString(QStringLiteral("after"), QStringLiteral("key")));
    EXPECT_LT(timer.elapsed(), kStaleLockMilliseconds / 2);
    EXPECT_EQ(reopenedFromFile(defaults).stringForKey(QStringLiteral("key")), QStringLiteral("after"));
}

// That lock is only cleared while no other process writes the suite: a write
// waits for a writer of another process (its guard held here) to finish.
TEST(UserDefaults, AWriteWaitsForAWriterOfAnotherProcess)
{
    UserDefaults defaults(suiteForCurrentTest());
    // This write also brings the .writer file into being: the open below passes no O_CREAT and
    // would fail without it.
    ASSERT_TRUE(defaults.setString(QStringLiteral("before"), QStringLiteral("key")));
    const int guard = ::open(QFile::encodeName(*defaults.filePath() + QStringLiteral(".writer")).constData(), O_RDWR);
    ASSERT_GE(guard, 0);
    // An flock belongs to the open file description and not to the process, so a lock taken
    // through this descriptor also holds up a writer in the same process that opens the file
    // itself.
    ASSERT_EQ(::flock(guard, LOCK_EX), 0);

    std::atomic<bool> written = false;
    // The write is expected to block, so it needs a thread of its own while this one checks and
    // then lets go of the guard.
    std::thread writer([&] {
        defaults.setString(QStringLiteral("after"), QStringLiteral("key"));
        written = true;
    });
    // Long enough for a write that paid no heed to the guard to finish and set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(written) << "written while another process was writing";
    ::close(guard);
    // Closing the guard's only descriptor has dropped the lock, so the waiting write can go
    // through; the join makes sure it is done before the file is copied.
    writer.join();
    EXPECT_EQ(reopenedFromFile(defaults).stringForKey(QStringLiteral("key")), QStringLiteral("after"));
}

} // namespace
