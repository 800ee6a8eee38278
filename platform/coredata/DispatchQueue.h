// A serial queue: one thread of its own runs the submitted blocks one after the other, in the
// order they were submitted. Contexts of the private-queue kind and the container's store loading
// each own one. `sync` on the queue's own thread runs the block at once (no self-deadlock).
// Destroying the queue runs what is still queued, then joins the thread. Any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace coredata {

class DispatchQueue {
public:
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> block);
    void sync(const std::function<void()>& block);
    // Whether the calling thread is this queue's thread.
    bool isCurrent() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopping = false;
    };
    static void run(std::shared_ptr<State> state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace coredata
