/*
 * Turns a tab-separated list of places into an in-memory index and answers name searches and map
 * queries from it. Parsing sorts the places by population before it builds the index, because the
 * place numbers used everywhere else are positions in that sorted list. Both text queries end in
 * rank(), which finds matching word starts by binary search, reduces them to one candidate per
 * place, filters, scores and sorts them, and maps each hit back to the original spelling. One
 * process-wide instance sits behind a mutex and is loaded on demand.
 */
#include "platform/location/Gazetteer.h"

#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/location/MapProjection.h"
#include "platform/location/SearchFolding.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::location {

namespace {

const auto kResourceName = QStringLiteral("Gazetteer");
const auto kResourceExtension = QStringLiteral("tsv");
const QByteArray kHeader = QByteArrayLiteral("TarnGazetteer\t1");
constexpr qsizetype kFieldCount = 8;
// Near a coordinate, a place this far away counts half its population.
constexpr double kDistanceScale = 50000;
// How many candidates are looked at between two checks of the cancel flag.
constexpr std::size_t kCancelCheckInterval = 1024;

// Lower is better: rank() compares these values directly, so their order decides which matches
// come first.
enum Tier : int { ExactName = 0, NameBeginning = 1, LaterWord = 2 };

struct Candidate {
    std::uint32_t place;
    std::uint32_t offset;
    int tier;
    double score;
};

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold sharedMutex() for as long as they use the returned reference.
std::shared_ptr<const Gazetteer>& sharedSlot()
{
    static std::shared_ptr<const Gazetteer> slot;
    return slot;
}

QString field(const QList<QByteArray>& fields, qsizetype index)
{
    return QString::fromUtf8(fields.at(index)).trimmed();
}

// The part may itself contain spaces, as it is compared with the text from each word start onward,
// not with a single word.
bool beginsWord(const QString& folded, const QString& part)
{
    for (qsizetype start = 0; start >= 0 && start < folded.size();) {
        if (QStringView(folded).mid(start).startsWith(part)) {
            return true;
        }
        start = folded.indexOf(QLatin1Char(' '), start);
        if (start >= 0) {
            ++start;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<const Gazetteer> Gazetteer::shared()
{
    // Held through the load, so simultaneous first callers wait and the file is parsed once.
    const std::lock_guard lock(sharedMutex());
    std::shared_ptr<const Gazetteer>& slot = sharedSlot();
    if (!slot) {
        QString error;
        const std::optional<QString> path = Bundle::main().pathForResource(kResourceName, kResourceExtension);
        if (path) {
            slot = load(*path, &error);
        } else {
            error = QStringLiteral("the resource is missing");
        }
        if (!slot) {
            Log::write(QStringLiteral("Gazetteer: no places (%1)").arg(error));
            // The header alone parses to a gazetteer without places. Callers thus get a non-null
            // pointer, and a failed load is neither retried nor logged again while this one stays
            // in the slot.
            slot = parse(kHeader);
        }
    }
    return slot;
}

std::shared_ptr<const Gazetteer> Gazetteer::sharedIfLoaded()
{
    const std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

void Gazetteer::loadSharedInBackground(std::function<void()> then)
{
    dispatch::detached([then = std::move(then)] {
        shared();
        // Queued only after shared() has returned, so the block finds the slot filled, with an
        // empty gazetteer if the load failed.
        dispatch::mainAsync(then);
    });
}

void Gazetteer::setShared(std::shared_ptr<const Gazetteer> gazetteer)
{
    const std::lock_guard lock(sharedMutex());
    // Holders of the previous gazetteer keep it alive through their own pointers; only later calls
    // see the new one.
    sharedSlot() = std::move(gazetteer);
}

std::shared_ptr<const Gazetteer> Gazetteer::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return nullptr;
    }
    return parse(file.readAll(), error);
}

std::shared_ptr<const Gazetteer> Gazetteer::parse(const QByteArray& text, QString* error)
{
    // The constructor is private, which std::make_shared could not reach. The pointer becomes
    // const on return, so changes end here.
    std::shared_ptr<Gazetteer> gazetteer(new Gazetteer);
    bool sawHeader = false;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        // The last line may lack its line break.
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        QByteArray line = text.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (!sawHeader) {
            if (line != kHeader) {
                if (error) {
                    *error = QStringLiteral("not a gazetteer file");
                }
                return nullptr;
            }
            sawHeader = true;
            continue;
        }
        // Empty fields between tabs are kept and counted, so a place without an admin area still
        // has its eight fields.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != kFieldCount) {
            continue;
        }
        bool latitudeRead = false;
        bool longitudeRead = false;
        bool populationRead = false;
        GazetteerPlace place{field(fields, 0),
                             field(fields, 1),
                             field(fields, 2),
                             field(fields, 3),
                             {fields.at(4).toDouble(&latitudeRead), fields.at(5).toDouble(&longitudeRead)},
                             fields.at(6).toUInt(&populationRead),
                             field(fields, 7)};
        // Only the name and the numbers are required. One bad line costs that place, not the whole
        // file.
        if (place.name.isEmpty() || !latitudeRead || !longitudeRead || !populationRead || !place.coordinate.isValid()) {
            continue;
        }
        gazetteer->_places.push_back(std::move(place));
    }
    if (!sawHeader) {
        if (error) {
            *error = QStringLiteral("not a gazetteer file");
        }
        return nullptr;
    }
    // Must come before buildIndex(), which stores positions in this list. Being stable, it keeps
    // places of equal population in file order.
    std::stable_sort(gazetteer->_places.begin(), gazetteer->_places.end(),
                     [](const GazetteerPlace& a, const GazetteerPlace& b) { return a.population > b.population; });
    gazetteer->buildIndex();
    return gazetteer;
}

void Gazetteer::buildIndex()
{
    _foldedNames.reserve(_places.size());
    _mapPoints.reserve(_places.size());
    for (std::uint32_t index = 0; index < _places.size(); ++index) {
        const QString folded = SearchFolding::fold(_places[index].name);
        // A name folded to "sao paulo" gives offsets 0 and 4, standing for the texts "sao paulo"
        // and "paulo". That is how a query can match from a later word.
        for (qsizetype offset = 0; offset < folded.size(); ++offset) {
            if (offset == 0 || folded[offset - 1] == QLatin1Char(' ')) {
                _wordStarts.push_back({index, static_cast<std::uint32_t>(offset)});
            }
        }
        _foldedNames.push_back(folded);
        _mapPoints.push_back(MapProjection::mapPointForCoordinate(_places[index].coordinate));
    }
    // Runs once all folded names are in place, since suffix() reads them. rank() searches with the
    // same text order, and the two must stay in agreement.
    std::sort(_wordStarts.begin(), _wordStarts.end(), [this](const WordStart& a, const WordStart& b) {
        const int order = suffix(a).compare(suffix(b));
        return order != 0 ? order < 0 : a.place < b.place;
    });
}

// A view into _foldedNames, not a copy; it holds only while that string is left unchanged.
QStringView Gazetteer::suffix(const WordStart& start) const
{
    return QStringView(_foldedNames[start.place]).mid(start.offset);
}

std::vector<Gazetteer::Match> Gazetteer::complete(QStringView query, const std::optional<Coordinate>& near,
                                                  std::size_t limit, const std::atomic_bool* cancelled) const
{
    // Not trimmed, unlike in search(): a trailing space that survives folding requires the typed
    // word to be complete in the name.
    return rank(SearchFolding::fold(query), near, limit, cancelled, {});
}

std::vector<Gazetteer::Match> Gazetteer::search(QStringView query, const std::optional<Coordinate>& near,
                                                std::size_t limit, const std::atomic_bool* cancelled) const
{
    // "Paris, Texas" gives the name part "Paris" and one qualifier. Blank parts between commas are
    // ignored, while a blank first part matches nothing.
    const QList<QStringView> parts = query.split(QLatin1Char(','));
    std::vector<QString> qualifiers;
    for (qsizetype index = 1; index < parts.size(); ++index) {
        QString qualifier = SearchFolding::fold(parts.at(index)).trimmed();
        if (!qualifier.isEmpty()) {
            qualifiers.push_back(std::move(qualifier));
        }
    }
    return rank(SearchFolding::fold(parts.value(0)).trimmed(), near, limit, cancelled, qualifiers);
}

bool Gazetteer::isQualifiedBy(std::uint32_t index, const std::vector<QString>& qualifiers) const
{
    const GazetteerPlace& candidate = _places[index];
    // Every qualifier must fit, each by any of the three fields. The country code has to match
    // whole, so that one letter of it is not enough.
    return std::all_of(qualifiers.begin(), qualifiers.end(), [&candidate](const QString& qualifier) {
        return beginsWord(SearchFolding::fold(candidate.adminArea), qualifier) ||
               beginsWord(SearchFolding::fold(candidate.country), qualifier) ||
               SearchFolding::fold(candidate.countryCode) == qualifier;
    });
}

std::vector<Gazetteer::Match> Gazetteer::rank(const QString& foldedQuery, const std::optional<Coordinate>& near,
                                              std::size_t limit, const std::atomic_bool* cancelled,
                                              const std::vector<QString>& qualifiers) const
{
    std::vector<Match> matches;
    if (foldedQuery.isEmpty() || limit == 0) {
        return matches;
    }
    const QStringView wanted(foldedQuery);
    // All texts that begin with the query lie side by side from here. With "oslo", "palma",
    // "paulo" and "rome", the query "pa" lands on "palma" and the loop ends at "rome".
    auto first = std::lower_bound(_wordStarts.begin(), _wordStarts.end(), wanted,
                                  [this](const WordStart& start, QStringView key) { return suffix(start) < key; });
    std::vector<Candidate> candidates;
    std::size_t looked = 0;
    for (auto it = first; it != _wordStarts.end() && suffix(*it).startsWith(wanted); ++it) {
        // The flag is first read at the 1024th match; shorter scans never look at it. What was
        // gathered until then is still ranked and returned.
        if (++looked % kCancelCheckInterval == 0 && cancelled && cancelled->load()) {
            break;
        }
        // The text already begins with the query, so at offset 0 equal lengths mean equal names.
        const int tier = it->offset != 0                                   ? LaterWord
                         : _foldedNames[it->place].size() == wanted.size() ? ExactName
                                                                           : NameBeginning;
        candidates.push_back({it->place, it->offset, tier, 0});
    }
    // One candidate per place: its best tier, at its first word.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.place != b.place ? a.place < b.place : a.tier != b.tier ? a.tier < b.tier : a.offset < b.offset;
    });
    // std::unique keeps the first of each run, hence the sort above. For "san" in "san san",
    // offset 0 stays and offset 4 goes.
    candidates.erase(std::unique(candidates.begin(), candidates.end(),
                                 [](const Candidate& a, const Candidate& b) { return a.place == b.place; }),
                     candidates.end());
    if (!qualifiers.empty()) {
        // Done after the duplicates are gone because each check folds the place's fields anew.
        std::erase_if(candidates,
                      [this, &qualifiers](const Candidate& c) { return !isQualifiedBy(c.place, qualifiers); });
    }
    for (Candidate& candidate : candidates) {
        const GazetteerPlace& place = _places[candidate.place];
        candidate.score = place.population;
        if (near) {
            const double distance = near->distanceTo(place.coordinate) / kDistanceScale;
            // A million people 100 km away score 1,000,000 / (1 + 2 * 2) = 200,000 and rank behind
            // a town of 300,000 at the coordinate itself, within the same tier.
            candidate.score /= 1 + distance * distance;
        }
    }
    const auto better = [](const Candidate& a, const Candidate& b) {
        if (a.tier != b.tier) {
            return a.tier < b.tier;
        }
        // The place number settles ties, so equal scores come out in the same order each time.
        return a.score != b.score ? a.score > b.score : a.place < b.place;
    };
    const std::size_t kept = std::min(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept), candidates.end(),
                      better);
    // The query covers its length of folded text from the word on; back in the name that is
    // the text from the word's first character to the last one covered.
    const auto covered =
        static_cast<std::size_t>(foldedQuery.endsWith(QLatin1Char(' ')) ? wanted.size() - 1 : wanted.size());
    std::vector<std::pair<int, int>> origins;
    for (std::size_t index = 0; index < kept; ++index) {
        const Candidate& candidate = candidates[index];
        // Folding may change the length of a text, so folded offsets cannot index the name
        // directly. For "pa" in "São Paulo", offset 4 and two covered characters lead through
        // origins to the range {4, 2}.
        SearchFolding::fold(_places[candidate.place].name, origins);
        TextRange range;
        // When the covered text does not fit the origins, the match is still returned, with an
        // empty range.
        if (covered > 0 && candidate.offset + covered <= origins.size()) {
            const int start = origins[candidate.offset].first;
            const int end = origins[candidate.offset + covered - 1].second;
            range = {start, end - start};
        }
        matches.push_back({candidate.place, range});
    }
    return matches;
}

std::vector<std::uint32_t> Gazetteer::placesInMapRect(const QRectF& mapRect, std::size_t limit) const
{
    std::vector<std::uint32_t> inside;
    // Positions run from the most populous down, so stopping at the limit drops the smallest
    // places. A rectangle with few places costs a pass over the whole list.
    for (std::uint32_t index = 0; index < _mapPoints.size() && inside.size() < limit; ++index) {
        if (mapRect.contains(_mapPoints[index])) {
            inside.push_back(index);
        }
    }
    return inside;
}

} // namespace platform::location
