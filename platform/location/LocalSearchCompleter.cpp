/*
 * Matches query fragments on a serial queue and publishes the results on the main thread. Each
 * setQueryFragment cancels the previous fragment and makes a new cancellation flag, which its
 * queue block and its main-thread block both hold. A block that finds its flag set stops there, so
 * an older fragment cannot overwrite a newer one. Only finish() stores results and calls the
 * delegate.
 */
#include "platform/location/LocalSearchCompleter.h"

#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"
#include "platform/location/Gazetteer.h"
#include "platform/location/LocalSearchCompleterDelegate.h"

namespace platform::location {

namespace {

const auto kAddressSeparator = QStringLiteral(", ");

} // namespace

LocalSearchCompleter::LocalSearchCompleter(std::shared_ptr<const Gazetteer> gazetteer)
    : _gazetteer(std::move(gazetteer))
    , _self(std::make_shared<LocalSearchCompleter*>(this))
    , _queue(std::make_unique<dispatch::SerialQueue>())
{
}

LocalSearchCompleter::~LocalSearchCompleter()
{
    cancel();
    *_self = nullptr;
    // The queue's destruction waits for the block running, which then finds itself cancelled.
    _queue.reset();
}

LocalSearchCompleterDelegate* LocalSearchCompleter::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void LocalSearchCompleter::setDelegate(LocalSearchCompleterDelegate* delegate)
{
    _delegate = delegate;
    // Null when the delegate is not a QObject, and delegate() then returns null too.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void LocalSearchCompleter::setQueryFragment(const QString& fragment)
{
    cancel();
    _queryFragment = fragment;
    // Blank text such as "  " clears the results here, without going to the queue.
    if (fragment.trimmed().isEmpty()) {
        _results.clear();
        return;
    }
    _searching = true;
    // A flag for this fragment alone: resetting a shared one would revive the cancelled block
    // before it.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelled = cancelled;
    // The queue block must not touch the completer itself, so it carries this weak handle and
    // copies of what it needs.
    std::weak_ptr<LocalSearchCompleter*> self = _self;
    std::shared_ptr<const Gazetteer> gazetteer = _gazetteer;
    const std::optional<Coordinate> near =
        _region ? std::optional<Coordinate>(_region->center) : std::optional<Coordinate>();
    _queue->async([self, gazetteer, fragment, near, cancelled] {
        if (cancelled->load()) {
            return;
        }
        // Asked for here rather than in setQueryFragment, so that any loading happens off the main
        // thread.
        const std::shared_ptr<const Gazetteer> source = gazetteer ? gazetteer : Gazetteer::shared();
        std::vector<LocalSearchCompletion> results;
        for (const Gazetteer::Match& match : source->complete(fragment, near, resultLimit, cancelled.get())) {
            const GazetteerPlace& place = source->place(match.place);
            results.push_back({place.name,
                               {match.nameRange},
                               place.formattedAddressLines().join(kAddressSeparator),
                               source,
                               match.place});
        }
        dispatch::mainAsync([self, cancelled, results = std::move(results)]() mutable {
            const std::shared_ptr<LocalSearchCompleter*> completer = self.lock();
            // Cancellation may come after the queue block has posted this one, hence a second
            // check on the main thread.
            if (completer && *completer && !cancelled->load()) {
                (*completer)->finish(std::move(results));
            }
        });
    });
}

void LocalSearchCompleter::cancel()
{
    if (_cancelled) {
        _cancelled->store(true);
        _cancelled.reset();
    }
    _searching = false;
}

void LocalSearchCompleter::finish(std::vector<LocalSearchCompletion> results)
{
    // The state is settled before the delegate is called, so it may set a new fragment from its
    // callback.
    _searching = false;
    _cancelled.reset();
    _results = std::move(results);
    if (LocalSearchCompleterDelegate* receiver = delegate()) {
        receiver->completerDidUpdateResults(*this);
    }
}

} // namespace platform::location
