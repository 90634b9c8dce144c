/*
 * Checks how formatText puts its arguments into a pattern and that Log::Capture sees the finished
 * messages.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using platform::Log;

TEST(Log, FillsPlaceholdersInOrderAndLeavesTheRest)
{
    struct Case {
        QString pattern;
        QString expected;
    };
    const Case cases[] = {
        {"Failed to save NSManagedObjectContext: %@", "Failed to save NSManagedObjectContext: disk full"},
        {"%@_%ld_%ld_%ld", "disk full_9_5_7"},
        {"100% sure %@", "100% sure disk full"},
        {"no placeholders", "no placeholders"},
    };
    for (const Case& c : cases) {
        // The same four arguments go to each pattern, so these cases also show that surplus
        // arguments are ignored and that a percent sign which starts no placeholder is kept.
        EXPECT_EQ(platform::formatText(c.pattern, QStringLiteral("disk full"), 9, 5, 7), c.expected) << c.pattern.toStdString();
    }
    // With too few arguments, the second placeholder stays in the text.
    EXPECT_EQ(platform::formatText(QStringLiteral("%@ and %@"), QStringLiteral("one")), QStringLiteral("one and %@"));
}

TEST(Log, CaptureSeesExactMessages)
{
    Log::Capture capture;
    Log::write(QStringLiteral("Launched executable succcessfully"));
    Log::write(QStringLiteral("error: %@"), QStringLiteral("no container"));
    EXPECT_EQ(capture.messages(), (QStringList{"Launched executable succcessfully", "error: no container"}));
}
