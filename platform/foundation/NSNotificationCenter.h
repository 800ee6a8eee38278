// Notifications by name within the process; the default centre, with its observers, is the current
// environment's (Environment.h): a test's environment takes its observers with it when it ends. Observers run on the posting thread, in the order they
// were added; an observer may add or remove observers while it runs. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

struct NSNotification {
    std::string name;
};

class NSNotificationCenter {
public:
    using Token = uint64_t;
    using Callback = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    void postNotificationName(const std::string& name);
    Token addObserverForName(const std::string& name, Callback callback);
    void removeObserver(Token token);

private:
    struct Observer {
        Token token;
        std::string name;
        Callback callback;
    };
    std::mutex mutex_;
    std::vector<Observer> observers_;
    Token nextToken_ = 1;
};

}  // namespace foundation
