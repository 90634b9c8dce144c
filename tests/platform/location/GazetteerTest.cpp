/*
 * Checks how text is folded for searching and how places are ranked, filtered and looked up.
 * Nearly all of it runs against the small fixture, which is loaded once and shared as const, so no
 * test can change it for another; the last test reads the full gazetteer that the build writes.
 * Search results are indices into the gazetteer that gave them, and describe() turns a list of
 * them into one string, so a single comparison covers both which places were found and their
 * order.
 */
#include "platform/location/Gazetteer.h"
#include "platform/location/SearchFolding.h"

#include "tests/platform/location/GazetteerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

namespace {

using platform::location::Coordinate;
using platform::location::Gazetteer;
using platform::location::SearchFolding;
using platform::location::TextRange;

using tests::fixtureGazetteer;

// Joins the matches as "name/code" in result order. The country code is needed to tell the two
// Parises or the two Berlins apart. The gazetteer must be the one that produced the matches, since
// a match holds only an index into it. No matches gives an empty string, which the tables below
// use to expect nothing.
QString describe(const Gazetteer& gazetteer, const std::vector<Gazetteer::Match>& matches)
{
    QStringList names;
    for (const Gazetteer::Match& match : matches) {
        const auto& place = gazetteer.place(match.place);
        names.append(place.name + QLatin1Char('/') + place.countryCode);
    }
    return names.join(QLatin1Char(' '));
}

TEST(SearchFoldingTest, FoldsCaseMarksDashesAndPunctuation)
{
    // Separators at the start vanish, but a run at the end stays as one space, so "  ZÜRICH "
    // keeps its last space. The modifier apostrophe in "Raʼs" is dropped without leaving a space,
    // unlike the dash in "Winston-Salem". Æ and ø are only lowercased, so they don't match a plain
    // "ae" or "o".
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("São Paulo"), QStringLiteral("sao paulo")},
        {QStringLiteral("  ZÜRICH "), QStringLiteral("zurich ")},
        {QStringLiteral("Straße"), QStringLiteral("strasse")},
        {QStringLiteral("Winston-Salem"), QStringLiteral("winston salem")},
        {QStringLiteral("St. Louis"), QStringLiteral("st louis")},
        {QStringLiteral("Raʼs al Khaymah"), QStringLiteral("ras al khaymah")},
        {QStringLiteral("Ærøskøbing"), QStringLiteral("ærøskøbing")},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(SearchFolding::fold(text), folded) << text.toStdString();
    }
}

TEST(SearchFoldingTest, EachFoldedCharacterKnowsWhereItCameFrom)
{
    // Each pair is a begin and an end index in the source text, with the end excluded. Ö shows why
    // the mapping is needed: it is character 5 of the folded text but comes from index 6 of the
    // source, hence {6, 7}.
    std::vector<std::pair<int, int>> origins;
    // "ß" folds to two characters, both from index 2; the run of separators becomes one space from index 4.
    const QString folded = SearchFolding::fold(QStringLiteral("Saß - Ö"), origins);
    ASSERT_EQ(folded, QStringLiteral("sass o"));
    const std::vector<std::pair<int, int>> expected{{0, 1}, {1, 2}, {2, 3}, {2, 3}, {3, 4}, {6, 7}};
    EXPECT_EQ(origins, expected);
}

TEST(GazetteerTest, ReadsPlacesMostPopulousFirstAndSkipsBrokenLines)
{
    const std::shared_ptr<const Gazetteer> gazetteer = fixtureGazetteer();
    ASSERT_TRUE(gazetteer);
    // The index is also the rank by population, so 0 is the largest place and 8 the smallest of
    // the nine. A broken line that slipped through would change the count or shift these indices.
    ASSERT_EQ(gazetteer->size(), 9U);
    EXPECT_EQ(gazetteer->place(0).name, QStringLiteral("São Paulo"));
    EXPECT_EQ(gazetteer->place(8).name, QStringLiteral("Berlin"));
    EXPECT_EQ(gazetteer->place(8).adminArea, QStringLiteral("New Hampshire"));
    EXPECT_EQ(gazetteer->place(1).formattedAddressLines(), QStringList{QStringLiteral("Germany")});

    QString error;
    // The row has the usual eight columns, but the "TarnGazetteer" header line is absent, so the
    // whole text is refused instead of being read as one place.
    EXPECT_FALSE(Gazetteer::parse("Paris\tX\tY\tFR\t1\t2\t3\tUTC\n", &error));
    EXPECT_EQ(error, QStringLiteral("not a gazetteer file"));
    // A file that can't be opened gives a null pointer too. The message only has to be non-empty
    // here; its wording isn't pinned.
    EXPECT_FALSE(Gazetteer::load(QStringLiteral("/nonexistent/gazetteer.tsv"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GazetteerTest, CompletesWordPrefixesWithTheMatchedRange)
{
    const std::shared_ptr<const Gazetteer> gazetteer = fixtureGazetteer();
    // The range is a start and a length in the name as displayed, not in the folded query and not
    // a begin and end pair as in the folding origins. "salem" in "Winston-Salem" starts after
    // eight characters and is five long: {8, 5}.
    struct Case {
        const char* query;
        const char* expected;
        TextRange firstRange;
    };
    // "paulo" shows the tiers: São Paulo is the largest place of all, yet Paulo Afonso comes first
    // because its name begins with the query. "Par" shows population within a tier, with Parma
    // between the two Parises. The space that ends "sao " isn't part of the highlight, so its
    // length is 3. A blank query finds nothing, not everything.
    const std::vector<Case> cases{
        // Names beginning with the query come before later words; each tier by population.
        {"Par", "Paris/FR Parma/IT Paris/US", {0, 3}},
        {"paulo", "Paulo Afonso/BR São Paulo/BR", {0, 5}},
        {"sao paulo", "São Paulo/BR", {0, 9}},
        {"SÃO P", "São Paulo/BR", {0, 5}},
        // An exact name beats a longer one that begins with it, however large.
        {"Paris", "Paris/FR Paris/US", {0, 5}},
        {"salem", "Winston-Salem/US", {8, 5}},
        {"winston salem", "Winston-Salem/US", {0, 13}},
        {"sao ", "São Paulo/BR", {0, 3}},
        {"", "", {}},
        {"   ", "", {}},
        {"xyz", "", {}},
    };
    for (const Case& test : cases) {
        // A limit of 10 is above the fixture's nine places, so it can't cut a result short and
        // hide a wrong match.
        const auto matches = gazetteer->complete(QString::fromUtf8(test.query), std::nullopt, 10);
        EXPECT_EQ(describe(*gazetteer, matches), QString::fromUtf8(test.expected)) << test.query;
        // Calling front() on an empty vector is undefined, so the range is compared only where
        // something was found.
        if (!matches.empty()) {
            EXPECT_EQ(matches.front().nameRange, test.firstRange) << test.query;
        }
    }
    // "Par" has three matches, so a single result shows the limit at work.
    EXPECT_EQ(gazetteer->complete(QStringLiteral("Par"), std::nullopt, 1).size(), 1U);
}

TEST(GazetteerTest, NearAFixDistanceWeighsAgainstPopulation)
{
    const std::shared_ptr<const Gazetteer> gazetteer = fixtureGazetteer();
    // With this position the Paris in Texas overtakes the far larger one in France; without a
    // position population alone decides, and the order turns round.
    const Coordinate dallas{32.78306, -96.80667};
    EXPECT_EQ(describe(*gazetteer, gazetteer->search(QStringLiteral("Paris"), dallas, 10)),
              QStringLiteral("Paris/US Paris/FR"));
    EXPECT_EQ(describe(*gazetteer, gazetteer->search(QStringLiteral("Paris"), std::nullopt, 10)),
              QStringLiteral("Paris/FR Paris/US"));
}

TEST(GazetteerTest, SearchQualifiesByAdminAreaCountryOrCode)
{
    const std::shared_ptr<const Gazetteer> gazetteer = fixtureGazetteer();
    // What follows the comma narrows the matches. It may be the start of an admin area ("new
    // hamp") or a country code in either case ("fr"). An empty qualifier filters nothing, so
    // "Berlin, " keeps both, while one that fits no match gives an empty result and doesn't fall
    // back to the bare name.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Paris, Texas"), QStringLiteral("Paris/US")},
        {QStringLiteral("paris, fr"), QStringLiteral("Paris/FR")},
        {QStringLiteral("Berlin, new hamp"), QStringLiteral("Berlin/US")},
        {QStringLiteral("Berlin, "), QStringLiteral("Berlin/DE Berlin/US")},
        {QStringLiteral("Berlin, Peru"), QString()},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(describe(*gazetteer, gazetteer->search(query, std::nullopt, 10)), expected) << query.toStdString();
    }
}

TEST(GazetteerTest, CancelledCompletionStopsEarly)
{
    // The flag is already set when the call begins, so the outcome doesn't depend on timing
    // between threads.
    std::atomic_bool cancelled = true;
    QByteArray text = "TarnGazetteer\t1\n";
    for (int index = 0; index < 3000; ++index) {
        text += "Place " + QByteArray::number(index) + "\tA\tB\tCC\t1\t2\t" + QByteArray::number(index) + "\tUTC\n";
    }
    const std::shared_ptr<const Gazetteer> many = Gazetteer::parse(text);
    ASSERT_EQ(many->size(), 3000U);
    EXPECT_EQ(many->complete(QStringLiteral("pla"), std::nullopt, 5).size(), 5U);
    // All 3,000 names begin with "pla" once folded and the limit is above that, so a shorter
    // result can only come from the flag. Some matches may still be returned, because the stop
    // needn't come before the first one.
    EXPECT_LT(many->complete(QStringLiteral("pla"), std::nullopt, 5000, &cancelled).size(), 3000U);
}

TEST(GazetteerTest, PlacesInAMapRectMostPopulousFirst)
{
    const std::shared_ptr<const Gazetteer> gazetteer = fixtureGazetteer();
    // Texas and its neighbours.
    QRectF mapRect;
    for (std::uint32_t index = 0; index < gazetteer->size(); ++index) {
        if (gazetteer->place(index).adminArea == QStringLiteral("Texas")) {
            // united() ignores a null rectangle, so a point without size would not widen the
            // result. The 1 by 1 size avoids that, and it makes mapRect non-null after the first
            // hit, which is how the first place is told from later ones.
            mapRect = mapRect.isNull() ? QRectF(gazetteer->mapPoint(index), QSizeF(1, 1))
                                       : mapRect.united(QRectF(gazetteer->mapPoint(index), QSizeF(1, 1)));
        }
    }
    const auto inside = gazetteer->placesInMapRect(mapRect, 10);
    ASSERT_EQ(inside.size(), 2U);
    EXPECT_EQ(gazetteer->place(inside[0]).name, QStringLiteral("Dallas"));
    EXPECT_EQ(gazetteer->place(inside[1]).name, QStringLiteral("Paris"));
}

// The gazetteer the build writes from GeoNames' cities.
TEST(GazetteerTest, TheBundledGazetteerFindsTheCityFirst)
{
    // The environment variable has to name the directory that holds Gazetteer.tsv. The message
    // from load() is printed if the assertion fails, which tells a wrong path from a damaged file.
    QString error;
    const std::shared_ptr<const Gazetteer> gazetteer = Gazetteer::load(
        QDir(qEnvironmentVariable("TARN_TEST_RESOURCES")).filePath(QStringLiteral("Gazetteer.tsv")), &error);
    ASSERT_TRUE(gazetteer) << error.toStdString();
    EXPECT_GT(gazetteer->size(), 20000U);
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Berlin"), QStringLiteral("DE")},
        {QStringLiteral("São Paulo"), QStringLiteral("BR")},
        {QStringLiteral("sao paulo"), QStringLiteral("BR")},
        {QStringLiteral("tokyo"), QStringLiteral("JP")},
    };
    for (const auto& [query, country] : cases) {
        const auto found = gazetteer->search(query, std::nullopt, 5);
        ASSERT_FALSE(found.empty()) << query.toStdString();
        const auto& first = gazetteer->place(found.front().place);
        // Both sides are folded because the queries differ from the stored names in case and
        // accents: "sao paulo" has to match "São Paulo".
        EXPECT_EQ(SearchFolding::fold(first.name), SearchFolding::fold(query)) << query.toStdString();
        EXPECT_EQ(first.countryCode, country) << query.toStdString();
    }
}

} // namespace
