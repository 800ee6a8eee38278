/*
 * Passes each argument through its setter, so the observer is kept only weakly and the three
 * handlers are moved in.
 */
#include "store/FoodBufferObserver.h"

FoodBufferObserver::FoodBufferObserver(const std::shared_ptr<void>& observer, Handler changeBlock,
                                       Handler saveBlock, Handler clearBlock) {
    setBufferObserver(observer);
    setBufferChangeHandler(std::move(changeBlock));
    setBufferSavedHandler(std::move(saveBlock));
    setBufferClearedHandler(std::move(clearBlock));
}
