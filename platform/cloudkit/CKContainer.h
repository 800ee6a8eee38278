// The cloud container stand-in: answers the account status of a container identifier the way the
// platform does, on another thread, through a completion. There is no network here; the answer is
// a setting of the process's environment (`AccountSettings`) that the widget extension's `--icloud`
// option chooses:
//   available | no-account | restricted | temporarily-unavailable | could-not-determine | no-answer
// (default no-account, answered at once; no-answer never calls the completion, so a caller that
// waits runs into its time-out). Tests may also make the completion carry an error.
// Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cloudkit {

// The platform's account status codes.
enum class CKAccountStatus : long {
    CKAccountStatusCouldNotDetermine = 0,
    CKAccountStatusAvailable = 1,
    CKAccountStatusRestricted = 2,
    CKAccountStatusNoAccount = 3,
    CKAccountStatusTemporarilyUnavailable = 4,
};

// An error handed to an account-status completion: domain, code and description.
struct CKError {
    std::string domain = "CKErrorDomain";
    long code = 0;
    std::string localizedDescription;
    // "<CKError 0x0: \"Network Unavailable\" (3); \"description\">" shape, enough for a log line.
    std::string description() const;
};

class CKContainer {
public:
    static CKContainer containerWithIdentifier(std::string identifier) { return CKContainer(std::move(identifier)); }
    const std::string& containerIdentifier() const { return identifier_; }

    using AccountStatusCompletion = std::function<void(CKAccountStatus, const std::optional<CKError>&)>;
    // Calls `completion` once, on a thread of its own, with the configured answer; never when the
    // configured answer is "no answer".
    void accountStatusWithCompletionHandler(AccountStatusCompletion completion) const;

    // The answer of the current environment. `status` nothing means no answer at all.
    struct SimulatedAnswer {
        std::optional<CKAccountStatus> status = CKAccountStatus::CKAccountStatusNoAccount;
        std::optional<CKError> error;
    };
    static void setSimulatedAnswer(SimulatedAnswer answer);
    static SimulatedAnswer simulatedAnswer();
    // The answer an `--icloud` value names; nothing for an unknown value.
    static std::optional<SimulatedAnswer> simulatedAnswerForOption(std::string_view value);
    // Sets the answer from an `--icloud` value; false (and nothing changed) for an unknown value.
    static bool setSimulatedAnswerFromOption(std::string_view value);

private:
    explicit CKContainer(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

// This layer's settings in the process's environment (foundation::Environment::setting).
struct AccountSettings {
    CKContainer::SimulatedAnswer answer;
};

}  // namespace cloudkit
