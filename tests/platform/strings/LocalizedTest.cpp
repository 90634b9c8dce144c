/*
 * Looks up localized texts in two bundles, the application's own and a small fixture, and checks
 * which table answers. A lookup depends on two process-wide settings, the main bundle path and the
 * default QLocale, which the tests change and the fixture puts back. A key that no table holds
 * comes back as its own text. The last test repeats the lookups from several threads just after a
 * change of bundle.
 */
#include "platform/strings/Localized.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using platform::Bundle;
using platform::Localized;

class LocalizedTest : public ::testing::Test {
protected:
    // Without this the next test in the process would inherit the bundle and locale of this one.
    void TearDown() override
    {
        Bundle::overrideMainBundlePath({});
        QLocale::setDefault(_savedLocale);
    }

    static void useBundle(const char* path) { Bundle::overrideMainBundlePath(QString::fromUtf8(path)); }

private:
    // A default-constructed QLocale copies the current default, so this holds the locale from
    // before the test body ran.
    const QLocale _savedLocale;
};

TEST_F(LocalizedTest, TheApplicationTableAnswersKnownKeysAndEchoesOthers)
{
    useBundle(APPLICATION_BUNDLE_DIR);
    struct Case {
        const char* key;
        const char* text;
    };
    for (const Case& c : {Case{"Snooze_Action", "Snooze"}, Case{"Cancel_Action", "Cancel"},
                          Case{"Share_Action", "Share…"}, Case{"No_Such_Key", "No_Such_Key"}, Case{"", ""}}) {
        EXPECT_EQ(Localized(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.key;
    }
}

TEST_F(LocalizedTest, FormatKeysKeepTheirPlaceholders)
{
    useBundle(APPLICATION_BUNDLE_DIR);

    EXPECT_EQ(
        platform::formatText(Localized(QStringLiteral("Reminder_Due_Format")), QStringLiteral("tomorrow at 9:00")),
        QStringLiteral("Due tomorrow at 9:00"));
    EXPECT_EQ(platform::formatText(Localized(QStringLiteral("Weekday_String_Format")), QStringLiteral("Thu"),
                                    QStringLiteral("9:00")),
              QStringLiteral("Thu at 9:00"));
    // The count goes in as a number, not as text, and has to come out as "3".
    EXPECT_EQ(platform::formatText(Localized(QStringLiteral("Item_Count_Plural_Accessibility_Label")), 3ul),
              QStringLiteral("3 reminders"));
}

TEST_F(LocalizedTest, TheLocaleTableComesFirstAndEnglishFillsItsGaps)
{
    useBundle(FIXTURE_BUNDLE_DIR);
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    };
    // "de_AT" must reach the same German text as "de_DE". "Farewell" shows the fallback for one
    // key: German lacks it, so English answers. "Missing" is in neither table and is echoed, and
    // French falls back to English entirely.
    for (const Case& c : {
             Case{"de_DE", "Greeting", "Hallo"},
             Case{"de_AT", "Greeting", "Hallo"},
             Case{"de_DE", "Farewell", "Goodbye"},
             Case{"de_DE", "Missing", "Missing"},
             Case{"fr_FR", "Greeting", "Hello"},
             Case{"en_US", "Greeting", "Hello"},
         }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(Localized(QString::fromUtf8(c.key)), QString::fromUtf8(c.text)) << c.locale << " " << c.key;
    }
}

TEST_F(LocalizedTest, AnotherMainBundleTakesEffectAtOnce)
{
    useBundle(FIXTURE_BUNDLE_DIR);
    // No locale is set here, so "Hello" relies on a default locale that does not lead to the
    // German table.
    ASSERT_EQ(Localized(QStringLiteral("Greeting")), QStringLiteral("Hello"));

    useBundle(APPLICATION_BUNDLE_DIR);
    // The application has no "Greeting", so getting the key back proves that the fixture's table
    // is no longer consulted.
    EXPECT_EQ(Localized(QStringLiteral("Greeting")), QStringLiteral("Greeting"));

    useBundle("/nonexistent/Nothing.app");
    EXPECT_EQ(Localized(QStringLiteral("Snooze_Action")), QStringLiteral("Snooze_Action"));
}

// The first lookups after a change of bundle race to load its tables.
TEST_F(LocalizedTest, ThreadsLookUpAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kLookups = 200;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    useBundle(APPLICATION_BUNDLE_DIR);
    // Loads the application's tables first, so the switch that follows leaves the threads to
    // replace tables already in use.
    ASSERT_EQ(Localized(QStringLiteral("Greeting")), QStringLiteral("Greeting"));
    useBundle(FIXTURE_BUNDLE_DIR);

    // The threads only count mismatches, 8 × 200 passes with two lookups each, and the check is
    // made once after they end.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kLookups; ++i) {
                if (Localized(QStringLiteral("Greeting")) != u"Hallo" ||
                    Localized(QStringLiteral("Farewell")) != u"Goodbye") {
                    ++wrong;
                }
            }
        });
    }
    // The threads hold references to the counter, so they must be joined before it is read or goes
    // out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
