// The answer to an intent, with the user activity that continues it in the app (optional).
// Responses of generated intents add their response code. One thread at a time.
#pragma once

#include <memory>
#include <string>

namespace intents {

// The app activity a response hands on: its type names it.
struct NSUserActivity {
    std::string activityType;
};

class INIntentResponse {
public:
    INIntentResponse() = default;
    virtual ~INIntentResponse() = default;

    const std::shared_ptr<NSUserActivity>& userActivity() const { return userActivity_; }
    void setUserActivity(std::shared_ptr<NSUserActivity> activity) { userActivity_ = std::move(activity); }

private:
    std::shared_ptr<NSUserActivity> userActivity_;
};

}  // namespace intents
