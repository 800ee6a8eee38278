#include "platform/coredata/DispatchQueue.h"

namespace coredata {

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    thread_ = std::thread(run, state_);
    id_ = thread_.get_id();
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (!thread_.joinable()) return;
    if (isCurrent())
        thread_.detach();  // a block of this queue released it: the thread finishes on its own
    else
        thread_.join();
}

void DispatchQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(block));
    }
    state_->wake.notify_one();
}

void DispatchQueue::sync(const std::function<void()>& block) {
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    async([&] {
        block();
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
}

bool DispatchQueue::isCurrent() const {
    return std::this_thread::get_id() == id_;
}

void DispatchQueue::run(std::shared_ptr<State> state) {
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty()) return;
            block = std::move(state->work.front());
            state->work.pop_front();
        }
        block();
    }
}

}  // namespace coredata
