/*
 * Subscriptions are held weakly: each sink hands out the only strong token, and send drops any
 * subscriber whose token is gone before calling the rest.
 */
#include "widgets/FastingDataViewModel.h"

#include <vector>

ObservableObjectPublisher::Cancellable ObservableObjectPublisher::sink(std::function<void()> receiveValue) {
    Cancellable c;
    c.token_ = std::make_shared<int>(next_);
    (*subscribers_)[next_++] = Subscriber{c.token_, std::move(receiveValue)};
    return c;
}

void ObservableObjectPublisher::send() const {
    // Copy first: a subscriber may subscribe or cancel while it is told.
    std::vector<std::function<void()>> receivers;
    for (auto it = subscribers_->begin(); it != subscribers_->end();) {
        // An expired token means the Cancellable was dropped or cancelled; pruning here is the
        // only place entries leave the map.
        if (it->second.alive.expired()) {
            it = subscribers_->erase(it);
        } else {
            receivers.push_back(it->second.receiveValue);
            ++it;
        }
    }
    for (const auto& r : receivers) r();
}

FastingDataViewModel::FastingDataViewModel() = default;
