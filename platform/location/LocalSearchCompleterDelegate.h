#pragma once

namespace platform::location {

class LocalSearchCompleter;

// What a completer tells its owner, on the main thread.
class LocalSearchCompleterDelegate {
public:
    virtual ~LocalSearchCompleterDelegate() = default;

    // The results for the latest query fragment are in.
    virtual void completerDidUpdateResults(LocalSearchCompleter& completer) = 0;
};

} // namespace platform::location
