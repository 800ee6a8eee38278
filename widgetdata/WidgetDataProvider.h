// An empty shared object: it carries no state and nothing reads it. Providers touch it before
// they ask for data, so it exists once per process like the other shared instances.
#pragma once

class WidgetDataProvider {
public:
    static WidgetDataProvider& shared();

private:
    WidgetDataProvider() = default;
};
