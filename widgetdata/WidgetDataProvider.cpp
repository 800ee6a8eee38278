#include "widgetdata/WidgetDataProvider.h"

WidgetDataProvider& WidgetDataProvider::shared() {
    static WidgetDataProvider instance;  // created once, on first use, under the language's guard
    return instance;
}
