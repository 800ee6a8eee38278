// The options offered for a parameter, in the order they are shown. A plain value; any thread.
#pragma once

#include <memory>
#include <vector>

namespace intents {

template <class T>
class INObjectCollection {
public:
    explicit INObjectCollection(std::vector<std::shared_ptr<T>> items) : items_(std::move(items)) {}
    static INObjectCollection initWithItems(std::vector<std::shared_ptr<T>> items) {
        return INObjectCollection(std::move(items));
    }

    const std::vector<std::shared_ptr<T>>& allItems() const { return items_; }

private:
    std::vector<std::shared_ptr<T>> items_;
};

}  // namespace intents
