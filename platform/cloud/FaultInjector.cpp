/*
 * Keeps an ordered list of fault rules and a network flag behind one mutex, so a test can change
 * them while requests on another thread consult them.
 */
#include "platform/cloud/FaultInjector.h"

namespace platform::cloud {

void FaultInjector::addRule(Rule rule)
{
    std::lock_guard lock(_mutex);
    _rules.push_back(std::move(rule));
}

void FaultInjector::removeAllRules()
{
    std::lock_guard lock(_mutex);
    _rules.clear();
}

void FaultInjector::setNetworkDown(bool down)
{
    std::lock_guard lock(_mutex);
    _networkDown = down;
}

bool FaultInjector::isNetworkDown() const
{
    std::lock_guard lock(_mutex);
    return _networkDown;
}

bool FaultInjector::_matches(const Rule& rule, const Target& target)
{
    if ((rule.request && *rule.request != target.request) || (rule.scope && rule.scope != target.scope) ||
        (!rule.zoneName.isEmpty() && !target.zoneNames.contains(rule.zoneName)) ||
        (!rule.recordName.isEmpty() && !target.recordNames.contains(rule.recordName))) {
        return false;
    }
    // A TokenExpired rule passes over requests without a token and is not used up by them.
    return rule.fault != Fault::TokenExpired || target.carriesToken;
}

std::optional<FaultInjector::Rule> FaultInjector::take(const Target& target)
{
    std::lock_guard lock(_mutex);
    for (auto it = _rules.begin(); it != _rules.end(); ++it) {
        if (!_matches(*it, target)) {
            continue;
        }
        // Copied first because the erase destroys the original. With times 2, the first take
        // leaves 1 and the second removes the rule; 0 is never counted down.
        Rule rule = *it;
        if (it->times > 0 && --it->times == 0) {
            _rules.erase(it);
        }
        return rule;
    }
    return std::nullopt;
}

} // namespace platform::cloud
