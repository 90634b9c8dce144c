#pragma once

#include "platform/location/Coordinate.h"
#include "platform/location/LocalSearchCompletion.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace platform::dispatch {
class SerialQueue;
}

namespace platform::location {

class Gazetteer;
class LocalSearchCompleterDelegate;

// Suggestions of places while the user types: each new query fragment is
// matched against the gazetteer's names on a queue of the completer's own
// and the results reach the delegate on the main thread, the latest
// fragment's only (an earlier one still running is dropped). Created and
// used on the main thread.
class LocalSearchCompleter : public QObject {
    Q_OBJECT

public:
    // How many suggestions a fragment gives at most.
    static constexpr std::size_t resultLimit = 12;

    // On the shared gazetteer unless given another.
    explicit LocalSearchCompleter(std::shared_ptr<const Gazetteer> gazetteer = nullptr);
    // Drops what is still running; its results never arrive.
    ~LocalSearchCompleter() override;

    // Not owned; must be a QObject too: it is dropped when that goes.
    LocalSearchCompleterDelegate* delegate() const;
    void setDelegate(LocalSearchCompleterDelegate* delegate);

    // Near this region's centre places rank by population and distance;
    // without one by population alone.
    const std::optional<CoordinateRegion>& region() const { return _region; }
    void setRegion(const std::optional<CoordinateRegion>& region) { _region = region; }

    const QString& queryFragment() const { return _queryFragment; }
    // Starts matching the fragment; an empty one gives no results at once (no delegate call).
    void setQueryFragment(const QString& fragment);
    // The results of the last fragment whose matching finished.
    const std::vector<LocalSearchCompletion>& results() const { return _results; }
    // Whether a fragment is being matched.
    bool isSearching() const { return _searching; }
    // Drops the fragment being matched: its results never arrive.
    void cancel();

private:
    void finish(std::vector<LocalSearchCompletion> results);

    std::shared_ptr<const Gazetteer> _gazetteer;
    LocalSearchCompleterDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::optional<CoordinateRegion> _region;
    QString _queryFragment;
    std::vector<LocalSearchCompletion> _results;
    bool _searching = false;
    std::shared_ptr<std::atomic_bool> _cancelled;
    // Lives as long as the completer: late results check it before they land.
    std::shared_ptr<LocalSearchCompleter*> _self;
    std::unique_ptr<dispatch::SerialQueue> _queue;
};

} // namespace platform::location
