#include "platform/foundation/NSNotificationCenter.h"

#include "platform/foundation/Environment.h"

#include <algorithm>

namespace foundation {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    return *Environment::current().instance<NSNotificationCenter>([] { return std::make_shared<NSNotificationCenter>(); });
}

void NSNotificationCenter::postNotificationName(const std::string& name) {
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& o : observers_)
            if (o.name == name) matching.push_back(o);
    }
    const NSNotification note{name};
    for (const auto& o : matching) {
        // Skip observers removed by an earlier callback of this post.
        bool live;
        {
            std::lock_guard lock(mutex_);
            live = std::any_of(observers_.begin(), observers_.end(), [&](const Observer& x) { return x.token == o.token; });
        }
        if (live) o.callback(note);
    }
}

NSNotificationCenter::Token NSNotificationCenter::addObserverForName(const std::string& name, Callback callback) {
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    observers_.push_back({token, name, std::move(callback)});
    return token;
}

void NSNotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [&](const Observer& o) { return o.token == token; });
}

}  // namespace foundation
