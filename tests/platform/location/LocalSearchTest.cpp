/*
 * Checks suggestions while typing and full searches, above all when and on which thread answers
 * arrive. Both work in the background and deliver through the main event loop, so a test has to
 * run that loop, with runUntil or runFor, before it looks at what was recorded. Cancelling or
 * destroying the object before the loop runs must silence it. LocalSearch::run gives the same kind
 * of response directly, for the tests where only the content matters.
 */
#include "platform/location/Gazetteer.h"
#include "platform/location/LocalSearch.h"
#include "platform/location/LocalSearchCompleter.h"
#include "platform/location/LocalSearchCompleterDelegate.h"
#include "tests/support/EventLoop.h"

#include "tests/platform/location/GazetteerFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace {

using platform::location::Gazetteer;
using platform::location::LocalSearch;
using platform::location::LocalSearchCompleter;
using platform::location::LocalSearchRequest;
using platform::location::LocalSearchResponse;

using tests::fixtureGazetteer;

// Adds one string per call, with each suggestion as "title|subtitle", so the length of the list is
// also the number of notifications.
class RecordingDelegate : public QObject, public platform::location::LocalSearchCompleterDelegate {
public:
    void completerDidUpdateResults(LocalSearchCompleter& completer) override
    {
        QStringList titles;
        // The results aren't passed in but read from the completer, so they must be in place
        // before it notifies.
        for (const auto& result : completer.results()) {
            titles.append(result.title + QLatin1Char('|') + result.subtitle);
        }
        updates.append(titles.join(QLatin1Char(' ')));
    }
    QStringList updates;
};

TEST(LocalSearchCompleterTest, EachKeystrokeGivesTheLatestFragmentsSuggestions)
{
    LocalSearchCompleter completer(fixtureGazetteer());
    RecordingDelegate delegate;
    completer.setDelegate(&delegate);
    // Typed faster than the queue answers: only the last fragment's results arrive.
    completer.setQueryFragment(QStringLiteral("P"));
    completer.setQueryFragment(QStringLiteral("Pa"));
    completer.setQueryFragment(QStringLiteral("Par"));
    ASSERT_TRUE(tests::runUntil([&] { return !delegate.updates.isEmpty(); }));
    // The wait above ends at the first update. Draining lets anything still queued for "P" or "Pa"
    // arrive, so that a stale answer would show as a second entry.
    tests::drainMainQueue();
    EXPECT_EQ(
        delegate.updates,
        QStringList{QStringLiteral(
            "Paris|Île-de-France Region, France Parma|Emilia-Romagna, Italy Paris|Texas, United States of America")});
    ASSERT_EQ(completer.results().size(), 3U);
    // The highlight covers the three typed characters, "Par" in "Paris".
    EXPECT_EQ(completer.results().front().titleHighlightRanges, (std::vector<platform::location::TextRange>{{0, 3}}));

    // Cancelling drops the answer to "Pari", and the empty fragment then clears the old results
    // without a notification. That is why the update count stays at 1 although results() is now
    // empty.
    completer.setQueryFragment(QStringLiteral("Pari"));
    completer.cancel();
    completer.setQueryFragment(QString());
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(delegate.updates.size(), 1);
    EXPECT_TRUE(completer.results().empty());
}

TEST(LocalSearchCompleterTest, ResultsArrivingAfterTheCompleterIsGoneLandNowhere)
{
    RecordingDelegate delegate;
    {
        // The completer dies at the end of this block, before the event loop has had a turn. The
        // delegate outlives it, so a late answer would be recorded and seen.
        LocalSearchCompleter completer(fixtureGazetteer());
        completer.setDelegate(&delegate);
        completer.setQueryFragment(QStringLiteral("Berlin"));
    }
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(delegate.updates.isEmpty());
}

TEST(LocalSearchTest, SearchesOffTheMainThreadAndAnswersOnIt)
{
    LocalSearchRequest request;
    request.naturalLanguageQuery = QStringLiteral("berlin");
    LocalSearch search(request, fixtureGazetteer());
    std::optional<LocalSearchResponse> response;
    bool onMainThread = false;
    search.start([&](const LocalSearchResponse& answer) {
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        response = answer;
    });
    // This holds even if the worker has already finished, because the answer is handed over on
    // this thread and its event loop hasn't run since start().
    EXPECT_TRUE(search.isSearching());
    ASSERT_TRUE(tests::runUntil([&] { return response.has_value(); }));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(search.isSearching());
    ASSERT_EQ(response->mapItems.size(), 2U);
    EXPECT_EQ(response->mapItems[0].name, QStringLiteral("Berlin"));
    EXPECT_EQ(response->mapItems[0].placemark.formattedAddressLines, QStringList{QStringLiteral("Germany")});
    // The lines run from the admin area to the country. The larger Berlin, listed first, has only
    // its country.
    EXPECT_EQ(response->mapItems[1].placemark.formattedAddressLines,
              (QStringList{QStringLiteral("New Hampshire"), QStringLiteral("United States of America")}));
}

TEST(LocalSearchTest, ACancelledOrDestroyedSearchNeverAnswers)
{
    int answers = 0;
    LocalSearchRequest request;
    request.naturalLanguageQuery = QStringLiteral("Paris");
    LocalSearch cancelled(request, fixtureGazetteer());
    // This search stays alive but is cancelled, while the one below is destroyed without being
    // cancelled. Both happen before the event loop runs, so neither callback may fire.
    cancelled.start([&](const LocalSearchResponse&) { ++answers; });
    cancelled.cancel();
    {
        LocalSearch destroyed(request, fixtureGazetteer());
        destroyed.start([&](const LocalSearchResponse&) { ++answers; });
    }
    // That nothing happens can only be shown by giving it time to happen.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(answers, 0);
}

TEST(LocalSearchTest, ARegionFavoursWhatIsNearItsCentre)
{
    LocalSearchRequest request;
    request.naturalLanguageQuery = QStringLiteral("Paris");
    // The last address line is the country, which tells the two Parises apart. With no region set,
    // population puts France first.
    EXPECT_EQ(LocalSearch::run(request, *fixtureGazetteer()).mapItems.front().placemark.formattedAddressLines.back(),
              QStringLiteral("France"));
    // The region is centred close to the Paris in Texas. Only the first item is checked, so this
    // is a test of order, not of whether places outside the region are left out.
    request.region = platform::location::CoordinateRegion::withDistance({33.6, -95.5}, 10000, 10000);
    EXPECT_EQ(LocalSearch::run(request, *fixtureGazetteer()).mapItems.front().placemark.formattedAddressLines.back(),
              QStringLiteral("United States of America"));
}

TEST(LocalSearchTest, ACompletionResolvesToItsOwnPlace)
{
    LocalSearchCompleter completer(fixtureGazetteer());
    RecordingDelegate delegate;
    completer.setDelegate(&delegate);
    completer.setQueryFragment(QStringLiteral("winston"));
    ASSERT_TRUE(tests::runUntil([&] { return !delegate.updates.isEmpty(); }));
    LocalSearchRequest request;
    request.completion = completer.results().front();
    // The gazetteer passed here has a header and no places, and the request has no query text. The
    // place found can therefore come only from the completion, which must carry its name,
    // coordinate and time zone itself.
    const LocalSearchResponse response = LocalSearch::run(request, *Gazetteer::parse("TarnGazetteer\t1\n"));
    ASSERT_EQ(response.mapItems.size(), 1U);
    EXPECT_EQ(response.mapItems[0].name, QStringLiteral("Winston-Salem"));
    EXPECT_NEAR(response.mapItems[0].placemark.coordinate.latitude, 36.09986, 1e-9);
    EXPECT_EQ(response.mapItems[0].placemark.timeZone, QStringLiteral("America/New_York"));
}

} // namespace
