// The environment of the process: what a program sets up once at start (the present moment, the
// device's time zone and languages, the main bundle, the app group's container, the app's text
// lookup) and, in slots keyed by type, the settings of the layers above foundation (each layer
// declares its own plain settings struct next to its code). The platform's static accessors
// (`NSDate::now`, `NSTimeZone::defaultTimeZone`, `NSBundle::mainBundle`, ...) read and write the
// current environment.
//
// A program builds its environment at start: a copy of the current one, changed and checked, then
// made current in one step with `install`, so that a bad option changes nothing. Tests do the same
// through one fixture that puts the previous environment back when the test ends.
//
// Besides values and settings, an environment holds the shared instances of the layers above (the
// store, the language manager, ...): made on first use, once, and kept while the environment
// lives. A copy does not take them; it makes its own when first asked, so that what a test's
// environment made ends with the test.
//
// Threads: the current environment is one object that lives as long as the process, so a thread
// that reads it (a store's queue reading the clock, say) never sees it go away; every value is
// read and written under the environment's own mutex. `install` swaps the values in one step;
// programs do that at start and tests between tests, while no other thread reads.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace foundation {

class NSBundle;

class Environment {
public:
    using StringLookup = std::function<std::string(const std::string& key, const std::string& table)>;
    using LocaleLookup = std::function<NSLocale()>;

    // The system's environment: the system clock and zone, the executable's directory as the main
    // bundle, the container in its default place, the languages of `LANG`, no lookups, and every
    // layer's settings at their defaults.
    Environment();
    // A copy holds the same values and a copy of every slot (but none of the shared instances);
    // changing one leaves the other as it is.
    Environment(const Environment& other);
    Environment(Environment&& other) noexcept;
    Environment& operator=(const Environment& other);
    Environment& operator=(Environment&& other) noexcept;
    ~Environment();

    // The environment the process runs in. The same object for the whole process; any thread.
    static Environment& current();
    // Makes `next` the current environment in one step and returns the one it replaces.
    static Environment install(Environment next);

    // The present moment when fixed; nothing follows the system clock.
    std::optional<NSDate> fixedNow() const;
    void setFixedNow(std::optional<NSDate> date);

    // The device's time zone by name; nothing means the system's (`TZ`, else the host's zone).
    std::optional<std::string> timeZoneName() const;
    // False (and no change) when the name is not a known zone. For the current environment the
    // process's formatters follow the zone too.
    bool setTimeZoneName(const std::string& name);
    void resetTimeZone();
    // The name of the device's zone: the one set, else the system's (looked up once, then kept
    // until the zone is reset).
    std::string effectiveTimeZoneName() const;

    // The main bundle; nothing set means the directory of the running executable (opened on first use).
    std::shared_ptr<NSBundle> mainBundle() const;
    void setMainBundle(std::shared_ptr<NSBundle> bundle);

    // The directory that every app group's container becomes; nothing means the default place.
    std::optional<std::filesystem::path> containerOverride() const;
    void setContainerOverride(std::optional<std::filesystem::path> dir);

    // The device's preferred languages; nothing means those of `LANG`.
    std::optional<std::vector<std::string>> preferredLanguages() const;
    void setPreferredLanguages(std::optional<std::vector<std::string>> languages);

    // The app's own text and locale lookups; empty functions mean the defaults.
    StringLookup stringLookup() const;
    void setStringLookup(StringLookup lookup);
    LocaleLookup localeLookup() const;
    void setLocaleLookup(LocaleLookup lookup);

    // The settings of a layer above, by their type (default-constructible and copyable): a copy,
    // default-constructed on first use.
    template <class T>
    T setting() const {
        std::lock_guard lock(mutex_);
        return slot<T>().value;
    }
    template <class T>
    void setSetting(T value) {
        std::lock_guard lock(mutex_);
        slot<T>().value = std::move(value);
    }
    // Run `read` or `change` on the stored settings under the environment's lock and return (a copy
    // of) what it returns: a reader takes only what it needs. Neither may use the environment itself.
    template <class T, class F>
    auto readSetting(F&& read) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(read)(std::as_const(slot<T>().value));
    }
    template <class T, class F>
    auto updateSetting(F&& change) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(change)(slot<T>().value);
    }

    // This environment's shared instance of T: the first caller makes it with `make` (which returns
    // a std::shared_ptr<T> and may use the environment), once even when threads ask at the same
    // time; every later caller gets the same object. Not carried into copies.
    template <class T, class Make>
    std::shared_ptr<T> instance(Make&& make) {
        std::shared_ptr<Instance> entry;
        {
            std::lock_guard lock(mutex_);
            entry = findOrAddInstance(typeid(T));
        }
        std::call_once(entry->once, [&] { entry->object = std::shared_ptr<T>(std::forward<Make>(make)()); });
        return std::static_pointer_cast<T>(entry->object);
    }

private:
    struct Instance {
        std::once_flag once;
        std::shared_ptr<void> object;
    };
    // The caller holds the lock.
    std::shared_ptr<Instance> findOrAddInstance(std::type_index type);

    struct Slot {
        virtual ~Slot() = default;
        virtual std::unique_ptr<Slot> clone() const = 0;
    };
    template <class T>
    struct SlotOf final : Slot {
        T value{};
        std::unique_ptr<Slot> clone() const override { return std::make_unique<SlotOf>(*this); }
    };

    // The slot of that type, or nothing. The caller holds the lock.
    Slot* findSlot(std::type_index type) const;
    void addSlot(std::type_index type, std::unique_ptr<Slot> slot) const;

    template <class T>
    SlotOf<T>& slot() const {
        Slot* found = findSlot(typeid(T));
        if (!found) {
            auto made = std::make_unique<SlotOf<T>>();
            found = made.get();
            addSlot(typeid(T), std::move(made));
        }
        return static_cast<SlotOf<T>&>(*found);
    }

    // Everything but the mutex; copied and swapped as one.
    struct Values {
        std::optional<NSDate> fixedNow;
        std::optional<std::string> timeZoneName;
        std::optional<std::string> systemTimeZoneName;  // looked up on first use
        std::shared_ptr<NSBundle> mainBundle;
        std::optional<std::filesystem::path> containerOverride;
        std::optional<std::vector<std::string>> preferredLanguages;
        StringLookup stringLookup;
        LocaleLookup localeLookup;
        std::vector<std::pair<std::type_index, std::unique_ptr<Slot>>> slots;
        std::vector<std::pair<std::type_index, std::shared_ptr<Instance>>> instances;  // not copied
    };
    static Values copyOf(const Values& values);
    // Makes `values` this environment's, handing the previous ones back in `values`; the process's
    // zone follows when this is the current environment.
    void takeValues(Values& values);
    // One value, read or written under the lock.
    template <class T>
    T get(T Values::*member) const {
        std::lock_guard lock(mutex_);
        return values_.*member;
    }
    template <class T>
    void set(T Values::*member, T value) {
        std::lock_guard lock(mutex_);
        values_.*member = std::move(value);
    }
    // The caller holds the lock.
    const std::string& effectiveZoneLocked() const;

    mutable std::mutex mutex_;
    mutable Values values_;
};

}  // namespace foundation
