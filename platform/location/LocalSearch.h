#pragma once

#include "platform/location/Coordinate.h"
#include "platform/location/LocalSearchCompletion.h"
#include "platform/location/MapItem.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::location {

class Gazetteer;

// What to look for: typed text, or the place a suggestion stands for.
struct LocalSearchRequest {
    QString naturalLanguageQuery;
    // Places near its centre rank higher; without one the most populous
    // come first, wherever they are.
    std::optional<CoordinateRegion> region;
    std::optional<LocalSearchCompletion> completion;
};

struct LocalSearchResponse {
    // Best first; empty when nothing matched.
    std::vector<MapItem> mapItems;
};

// One search of the gazetteer, run on a thread of its own; the result
// reaches the handler on the main thread unless the search was cancelled
// or destroyed first. Created and used on the main thread.
class LocalSearch {
public:
    // How many places a search gives at most.
    static constexpr std::size_t resultLimit = 20;

    using CompletionHandler = std::function<void(const LocalSearchResponse& response)>;

    // On the shared gazetteer unless given another (a completion's own comes from it).
    explicit LocalSearch(LocalSearchRequest request, std::shared_ptr<const Gazetteer> gazetteer = nullptr);
    // Cancels the search.
    ~LocalSearch();
    LocalSearch(const LocalSearch&) = delete;
    LocalSearch& operator=(const LocalSearch&) = delete;

    const LocalSearchRequest& request() const { return _request; }
    // Starts the search; a second start does nothing.
    void start(CompletionHandler handler);
    // The handler will not run.
    void cancel();
    bool isSearching() const;

    // The search itself, on the calling thread.
    static LocalSearchResponse run(const LocalSearchRequest& request, const Gazetteer& gazetteer,
                                   const std::atomic_bool* cancelled = nullptr);

private:
    struct State;

    LocalSearchRequest _request;
    std::shared_ptr<const Gazetteer> _gazetteer;
    std::shared_ptr<State> _state;
};

} // namespace platform::location
