#include "widgetdata/WidgetDataProvider.h"

WidgetDataProvider& WidgetDataProvider::shared() {
    static WidgetDataProvider instance;  // created once, on first use (thread-safe); it holds nothing
    return instance;
}
