#pragma once

#include "platform/location/GazetteerPlace.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::location {

// A range of UTF-16 code units in a text.
struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// The offline list of populated places the place search, the completion
// and the map's labels read: the bundle's resource "Gazetteer.tsv", built
// from GeoNames' cities when the application is built.
//
// The file is UTF-8 text. Lines beginning with "#" are comments; the first
// other line is "TarnGazetteer\t1"; every further line is one place: name,
// admin area, country, country code, latitude, longitude, population and
// time zone, separated by tabs. A line without its eight fields or with
// coordinates that are no coordinates is skipped.
//
// A loaded gazetteer never changes and may be read from any thread at once.
class Gazetteer {
public:
    // One place whose name matched, and where: the part of the name that
    // the query's words covered.
    struct Match {
        std::uint32_t place = 0;
        TextRange nameRange;
    };

    // The bundle's gazetteer, loaded on first use (from any thread); an
    // empty one, with a log line, when the resource is missing or damaged.
    static std::shared_ptr<const Gazetteer> shared();
    // The shared gazetteer when it is loaded already, else null.
    static std::shared_ptr<const Gazetteer> sharedIfLoaded();
    // Loads the shared gazetteer on a thread of its own (a tenth of a second
    // for the bundle's), then runs the block on the main queue.
    static void loadSharedInBackground(std::function<void()> then);
    // Puts another gazetteer in its place (tests); null loads the bundle's again.
    static void setShared(std::shared_ptr<const Gazetteer> gazetteer);

    // The file at the path, or null with the reason in error.
    static std::shared_ptr<const Gazetteer> load(const QString& path, QString* error = nullptr);
    // The same from the file's text.
    static std::shared_ptr<const Gazetteer> parse(const QByteArray& text, QString* error = nullptr);

    std::size_t size() const { return _places.size(); }
    const GazetteerPlace& place(std::uint32_t index) const { return _places[index]; }
    // The place's name in the folded form searches compare (SearchFolding).
    const QString& foldedName(std::uint32_t index) const { return _foldedNames[index]; }
    // The place's Web-Mercator map point.
    QPointF mapPoint(std::uint32_t index) const { return _mapPoints[index]; }

    // The places with a word of the name that begins with the query, with
    // the query's further words the words that follow (case- and
    // diacritic-blind: "sao pa" finds "São Paulo"), best first: names equal
    // to the query, then names that begin with it, then the rest; within
    // each, the most populous first, or, near a coordinate, by population
    // weighed down by the square of the distance. At most limit. An empty
    // query matches nothing. Stops early with what it has when cancelled is set.
    std::vector<Match> complete(QStringView query, const std::optional<Coordinate>& near, std::size_t limit,
                                const std::atomic_bool* cancelled = nullptr) const;
    // A typed search: the part before the first comma as for complete();
    // each later part must begin a word of the place's admin area or
    // country, or be its country code ("Paris, Texas", "Paris, fr").
    std::vector<Match> search(QStringView query, const std::optional<Coordinate>& near, std::size_t limit,
                              const std::atomic_bool* cancelled = nullptr) const;

    // The places inside the map rectangle, most populous first, at most limit.
    std::vector<std::uint32_t> placesInMapRect(const QRectF& mapRect, std::size_t limit) const;

private:
    // The start of a word of a folded name: the place and the offset.
    struct WordStart {
        std::uint32_t place;
        std::uint32_t offset;
    };

    Gazetteer() = default;
    void buildIndex();
    QStringView suffix(const WordStart& start) const;
    std::vector<Match> rank(const QString& foldedQuery, const std::optional<Coordinate>& near, std::size_t limit,
                            const std::atomic_bool* cancelled, const std::vector<QString>& qualifiers) const;
    bool isQualifiedBy(std::uint32_t place, const std::vector<QString>& qualifiers) const;

    // Most populous first, as the file lists them.
    std::vector<GazetteerPlace> _places;
    std::vector<QString> _foldedNames;
    std::vector<QPointF> _mapPoints;
    // Every word start of every name, in the order of the text from there to the name's end.
    std::vector<WordStart> _wordStarts;
};

} // namespace platform::location
