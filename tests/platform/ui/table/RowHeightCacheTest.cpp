/*
 * Checks that a row height is measured once for each combination of object, text, width and font,
 * and that the entry used longest ago goes when an object has too many.
 */
#include "platform/ui/table/RowHeightCache.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::RowHeightCache;

TEST(RowHeightCacheTest, MeasuresAgainOnlyWhenTextWidthOrFontChanged)
{
    RowHeightCache cache;
    int measured = 0;
    // Returns a new height each time, 41, 42 and so on, so getting the same number back proves
    // that nothing was measured again.
    const auto measure = [&] {
        ++measured;
        return 40.0 + measured;
    };
    const int record = 0;
    const RowHeightCache::Key key{&record, QStringLiteral("Buy milk"), 300, QStringLiteral("Lato,16")};
    const double first = cache.height(key, measure);
    EXPECT_EQ(cache.height(key, measure), first);
    EXPECT_EQ(measured, 1);

    struct Case {
        const char* name;
        RowHeightCache::Key key;
    };
    const Case changes[] = {
        {"new text", {&record, QStringLiteral("Buy oat milk"), 300, QStringLiteral("Lato,16")}},
        {"new width", {&record, QStringLiteral("Buy milk"), 280, QStringLiteral("Lato,16")}},
        {"new font", {&record, QStringLiteral("Buy milk"), 300, QStringLiteral("Lato,18")}},
    };
    for (const Case& c : changes) {
        const int before = measured;
        cache.height(c.key, measure);
        EXPECT_EQ(measured, before + 1) << c.name;
    }
    // Four keys are held now, with 41 to 44, which fills entriesPerObject. This lookup also makes
    // the first key the one used last.
    EXPECT_EQ(cache.height(key, measure), first) << "resized back: still kept";
    EXPECT_EQ(cache.size(), RowHeightCache::entriesPerObject);
    EXPECT_EQ(cache.latestHeight(&record), first) << "the height looked up last";

    // Measures 45 and pushes out the entry for the new text, 42, since the first key was just
    // used.
    const double narrow = cache.height({&record, QStringLiteral("Buy milk"), 200, QStringLiteral("Lato,16")}, measure);
    EXPECT_EQ(cache.size(), RowHeightCache::entriesPerObject) << "the one used longest ago goes";
    EXPECT_EQ(cache.latestHeight(&record), narrow);
    const int before = measured;
    EXPECT_EQ(cache.height(key, measure), first) << "used lately, so kept";
    EXPECT_EQ(measured, before);
    cache.removeObject(&record);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.latestHeight(&record), std::nullopt);
}

} // namespace
