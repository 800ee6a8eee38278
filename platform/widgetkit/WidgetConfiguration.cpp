/*
 * Implements the type-erased widget configuration. The constructor stores the kind and a shared
 * set of callbacks, each modifier copies the value and changes one field, and the host requests
 * forward to the callbacks. Copies share one Callbacks object through the shared_ptr, so a
 * modifier never duplicates the provider or content closures. An empty configuration carries no
 * callbacks, so each request on it yields nothing and json reports only its type.
 */
#include "platform/widgetkit/WidgetConfiguration.h"

#include <algorithm>

namespace widgetkit {

WidgetConfiguration::WidgetConfiguration(Type type, std::string kind, std::shared_ptr<const Callbacks> callbacks)
    : type_(type), kind_(std::move(kind)), callbacks_(std::move(callbacks)) {}

bool WidgetConfiguration::supports(WidgetFamily family) const {
    // An empty configuration supports no family, even though its families_ still holds the default
    // three.
    return type_ != Type::empty && std::find(families_.begin(), families_.end(), family) != families_.end();
}

WidgetConfiguration WidgetConfiguration::configurationDisplayName(std::string name) const {
    // The copy shares callbacks_ with this value; only the one field set below differs.
    WidgetConfiguration copy = *this;
    copy.displayName_ = std::move(name);
    return copy;
}

WidgetConfiguration WidgetConfiguration::description(std::string text) const {
    WidgetConfiguration copy = *this;
    copy.description_ = std::move(text);
    return copy;
}

WidgetConfiguration WidgetConfiguration::supportedFamilies(std::vector<WidgetFamily> families) const {
    WidgetConfiguration copy = *this;
    copy.families_ = std::move(families);
    return copy;
}

WidgetConfiguration WidgetConfiguration::contentMarginsDisabled() const {
    WidgetConfiguration copy = *this;
    copy.contentMarginsDisabled_ = true;
    return copy;
}

std::optional<HostEntry> WidgetConfiguration::placeholder(const TimelineProviderContext& context) const {
    // Both checks are needed: an empty configuration has no Callbacks at all, and a Callbacks set
    // may leave a function unset.
    if (!callbacks_ || !callbacks_->placeholder) return std::nullopt;
    return callbacks_->placeholder(context);
}

std::optional<HostEntry> WidgetConfiguration::snapshot(const std::optional<std::string>& typeIdentifier,
                                                       const TimelineProviderContext& context) const {
    if (!callbacks_ || !callbacks_->snapshot) return std::nullopt;
    return callbacks_->snapshot(typeIdentifier, context);
}

std::optional<HostTimeline> WidgetConfiguration::timeline(const std::optional<std::string>& typeIdentifier,
                                                          const TimelineProviderContext& context) const {
    if (!callbacks_ || !callbacks_->timeline) return std::nullopt;
    return callbacks_->timeline(typeIdentifier, context);
}

bool WidgetConfiguration::hasContent() const { return callbacks_ && callbacks_->content; }

std::any WidgetConfiguration::content(const std::any& entry) const {
    // Without a content closure the answer is an empty std::any, which asView treats as not a
    // view.
    if (!hasContent()) return {};
    return callbacks_->content(entry);
}

nlohmann::ordered_json WidgetConfiguration::json() const {
    nlohmann::ordered_json j;
    switch (type_) {
    case Type::empty:
        j["configuration"] = "empty";
        // Returns before the other keys, so an empty configuration's JSON holds only its type.
        return j;
    case Type::staticConfiguration: j["configuration"] = "static"; break;
    case Type::intentConfiguration: j["configuration"] = "intent"; break;
    }
    j["kind"] = kind_;
    auto families = nlohmann::ordered_json::array();
    // Families appear under their short names, e.g. systemMedium as "medium".
    for (auto f : families_) families.push_back(shortName(f));
    j["families"] = families;
    j["displayName"] = displayName_;
    j["description"] = description_;
    j["contentMarginsDisabled"] = contentMarginsDisabled_;
    return j;
}

WidgetConfiguration EmptyWidgetConfiguration() {
    return WidgetConfiguration(WidgetConfiguration::Type::empty, "", nullptr);
}

}  // namespace widgetkit
