// Holds the callbacks with which a screen of the host app follows the food buffer (the foods
// picked but not yet logged): one for a change, one for a save, one for a clear. The observer
// that registered them is held weakly, so the holder never keeps a closed screen alive; it reads
// as nothing once that screen is gone. Nothing here calls the handlers: whoever owns the buffer
// does. One thread at a time.
#pragma once

#include <functional>
#include <memory>

class FoodBufferObserver {
public:
    using Handler = std::function<void()>;

    FoodBufferObserver() = default;
    FoodBufferObserver(const std::shared_ptr<void>& observer, Handler changeBlock, Handler saveBlock,
                       Handler clearBlock);

    // The observer while it is alive, else nothing.
    std::shared_ptr<void> bufferObserver() const { return bufferObserver_.lock(); }
    void setBufferObserver(const std::shared_ptr<void>& observer) { bufferObserver_ = observer; }

    const Handler& bufferChangeHandler() const { return bufferChangeHandler_; }
    const Handler& bufferSavedHandler() const { return bufferSavedHandler_; }
    const Handler& bufferClearedHandler() const { return bufferClearedHandler_; }
    void setBufferChangeHandler(Handler handler) { bufferChangeHandler_ = std::move(handler); }
    void setBufferSavedHandler(Handler handler) { bufferSavedHandler_ = std::move(handler); }
    void setBufferClearedHandler(Handler handler) { bufferClearedHandler_ = std::move(handler); }

private:
    std::weak_ptr<void> bufferObserver_;
    Handler bufferChangeHandler_;
    Handler bufferSavedHandler_;
    Handler bufferClearedHandler_;
};
