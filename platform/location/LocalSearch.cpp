/*
 * Runs one gazetteer search on a detached thread and hands the result back on the main thread. The
 * work takes copies of the request and the gazetteer pointer, so it never touches the LocalSearch
 * object, which may be gone by then. The two sides meet in a shared State: cancel() sets its flag,
 * the search is given that flag while it runs, and the main-thread block checks it before calling
 * the handler.
 */
#include "platform/location/LocalSearch.h"

#include "platform/core/Dispatch.h"
#include "platform/location/Gazetteer.h"

namespace platform::location {

// Held by both the search and its running work, so it outlives whichever ends first.
struct LocalSearch::State {
    std::atomic_bool cancelled = false;
    std::atomic_bool running = false;
    bool started = false;
};

LocalSearch::LocalSearch(LocalSearchRequest request, std::shared_ptr<const Gazetteer> gazetteer)
    : _request(std::move(request))
    , _gazetteer(std::move(gazetteer))
    , _state(std::make_shared<State>())
{
    // A completion's place is an index into its own gazetteer.
    if (!_gazetteer && _request.completion) {
        _gazetteer = _request.completion->gazetteer;
    }
}

LocalSearch::~LocalSearch()
{
    cancel();
}

void LocalSearch::start(CompletionHandler handler)
{
    if (_state->started) {
        return;
    }
    _state->started = true;
    _state->running = true;
    std::shared_ptr<State> state = _state;
    dispatch::detached([state, request = _request, gazetteer = _gazetteer, handler = std::move(handler)] {
        const std::shared_ptr<const Gazetteer> source = gazetteer ? gazetteer : Gazetteer::shared();
        LocalSearchResponse response = run(request, *source, &state->cancelled);
        dispatch::mainAsync([state, handler, response = std::move(response)] {
            // Setting the flag on delivery as well marks the search as finished; a flag already
            // set means it was cancelled.
            if (state->cancelled.exchange(true)) {
                return;
            }
            state->running = false;
            if (handler) {
                handler(response);
            }
        });
    });
}

void LocalSearch::cancel()
{
    _state->cancelled = true;
    _state->running = false;
}

bool LocalSearch::isSearching() const
{
    return _state->running;
}

LocalSearchResponse LocalSearch::run(const LocalSearchRequest& request, const Gazetteer& gazetteer,
                                     const std::atomic_bool* cancelled)
{
    LocalSearchResponse response;
    if (request.completion) {
        const Gazetteer& source = request.completion->gazetteer ? *request.completion->gazetteer : gazetteer;
        // An index past the end gives an empty response.
        if (request.completion->place < source.size()) {
            response.mapItems.push_back(MapItem::fromPlace(source.place(request.completion->place)));
        }
        return response;
    }
    const std::optional<Coordinate> near =
        request.region ? std::optional<Coordinate>(request.region->center) : std::optional<Coordinate>();
    for (const Gazetteer::Match& match : gazetteer.search(request.naturalLanguageQuery, near, resultLimit, cancelled)) {
        response.mapItems.push_back(MapItem::fromPlace(gazetteer.place(match.place)));
    }
    return response;
}

} // namespace platform::location
