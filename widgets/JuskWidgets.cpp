/*
 * Gathers the five widget values into the bundle. Each widget's body decides what it contributes;
 * the food widget, for one, gives an empty configuration below system 15.
 */
#include "widgets/JuskWidgets.h"

#include "widgets/FastingWidget.h"
#include "widgets/FoodWidget.h"
#include "widgets/FourCirclesWidget.h"
#include "widgets/OneCircleWidget.h"
#include "widgets/WaterWidget.h"

std::vector<widgetkit::WidgetConfiguration> JuskWidgets::body() const {
    return widgetkit::WidgetBundleBuilder(FourCirclesWidget{}, OneCircleWidget{}, WaterWidget{}, FastingWidget{},
                                          FoodWidget{});
}
