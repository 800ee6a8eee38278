// An observable model of a fast's figures for a screen that follows them live. Every property
// is published: whoever subscribes to `objectWillChange` is told before each change, and reads
// the new value once the setter returns. The widgets themselves draw from plain values and
// never create one. One thread at a time.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The publisher that an observable object sends on before any of its published values changes.
class ObservableObjectPublisher {
public:
    // Keeps the subscription alive; dropping it ends the subscription.
    class Cancellable {
    public:
        Cancellable() = default;
        void cancel() { token_.reset(); }

    private:
        friend class ObservableObjectPublisher;
        std::shared_ptr<void> token_;
    };

    Cancellable sink(std::function<void()> receiveValue);
    void send() const;

private:
    struct Subscriber {
        std::weak_ptr<void> alive;
        std::function<void()> receiveValue;
    };
    std::shared_ptr<std::map<int, Subscriber>> subscribers_ = std::make_shared<std::map<int, Subscriber>>();
    int next_ = 0;
};

// A published value: setting it first tells the owner's publisher.
template <class T>
class Published {
public:
    explicit Published(T initial) : value_(std::move(initial)) {}
    const T& get() const { return value_; }
    void set(T value, const ObservableObjectPublisher& owner) {
        owner.send();
        value_ = std::move(value);
    }

private:
    T value_;
};

class FastingDataViewModel {
public:
    FastingDataViewModel();

    ObservableObjectPublisher& objectWillChange() { return objectWillChange_; }

    const std::string& remainingHoursValue() const { return remainingHoursValue_.get(); }
    const std::string& hoursUnit() const { return hoursUnit_.get(); }
    const std::string& remainingMinutesValue() const { return remainingMinutesValue_.get(); }
    const std::string& minutesUnit() const { return minutesUnit_.get(); }
    const std::string& elapsedFormattedTime() const { return elapsedFormattedTime_.get(); }
    ui::CGFloat progress() const { return progress_.get(); }
    const ui::Color& color() const { return color_.get(); }
    const std::string& timeSubtitle() const { return timeSubtitle_.get(); }
    const std::string& title() const { return title_.get(); }
    const ui::Color& textColor() const { return textColor_.get(); }

    void setRemainingHoursValue(std::string v) { remainingHoursValue_.set(std::move(v), objectWillChange_); }
    void setHoursUnit(std::string v) { hoursUnit_.set(std::move(v), objectWillChange_); }
    void setRemainingMinutesValue(std::string v) { remainingMinutesValue_.set(std::move(v), objectWillChange_); }
    void setMinutesUnit(std::string v) { minutesUnit_.set(std::move(v), objectWillChange_); }
    void setElapsedFormattedTime(std::string v) { elapsedFormattedTime_.set(std::move(v), objectWillChange_); }
    void setProgress(ui::CGFloat v) { progress_.set(v, objectWillChange_); }
    void setColor(ui::Color v) { color_.set(std::move(v), objectWillChange_); }
    void setTimeSubtitle(std::string v) { timeSubtitle_.set(std::move(v), objectWillChange_); }
    void setTitle(std::string v) { title_.set(std::move(v), objectWillChange_); }
    void setTextColor(ui::Color v) { textColor_.set(std::move(v), objectWillChange_); }

private:
    ObservableObjectPublisher objectWillChange_;
    Published<std::string> remainingHoursValue_{""};
    Published<std::string> hoursUnit_{""};
    Published<std::string> remainingMinutesValue_{""};
    Published<std::string> minutesUnit_{""};
    Published<std::string> elapsedFormattedTime_{""};
    Published<ui::CGFloat> progress_{0};
    Published<ui::Color> color_{ui::Color::clear};
    Published<std::string> timeSubtitle_{""};
    Published<std::string> title_{""};
    Published<ui::Color> textColor_{ui::Color::clear};
};
