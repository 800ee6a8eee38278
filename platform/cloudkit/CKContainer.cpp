#include "platform/cloudkit/CKContainer.h"

#include "platform/foundation/Environment.h"

#include <thread>

namespace cloudkit {

std::string CKError::description() const {
    return "<CKError: \"" + localizedDescription + "\" (" + std::to_string(code) + ")>";
}

void CKContainer::setSimulatedAnswer(SimulatedAnswer a) {
    foundation::Environment::current().setSetting(AccountSettings{std::move(a)});
}

CKContainer::SimulatedAnswer CKContainer::simulatedAnswer() {
    return foundation::Environment::current().setting<AccountSettings>().answer;
}

std::optional<CKContainer::SimulatedAnswer> CKContainer::simulatedAnswerForOption(std::string_view value) {
    static const std::pair<std::string_view, std::optional<CKAccountStatus>> options[] = {
        {"available", CKAccountStatus::CKAccountStatusAvailable},
        {"no-account", CKAccountStatus::CKAccountStatusNoAccount},
        {"restricted", CKAccountStatus::CKAccountStatusRestricted},
        {"temporarily-unavailable", CKAccountStatus::CKAccountStatusTemporarilyUnavailable},
        {"could-not-determine", CKAccountStatus::CKAccountStatusCouldNotDetermine},
        {"no-answer", std::nullopt},
    };
    for (const auto& [name, status] : options) {
        if (name == value) return SimulatedAnswer{status, std::nullopt};
    }
    return std::nullopt;
}

bool CKContainer::setSimulatedAnswerFromOption(std::string_view value) {
    auto answer = simulatedAnswerForOption(value);
    if (!answer) return false;
    setSimulatedAnswer(std::move(*answer));
    return true;
}

void CKContainer::accountStatusWithCompletionHandler(AccountStatusCompletion completion) const {
    SimulatedAnswer a = simulatedAnswer();
    if (!a.status || !completion) return;  // no answer: the completion is dropped, never called
    // Answered on a thread of its own, as the platform answers on its queue; the thread owns
    // everything it touches, so it may outlive the caller.
    std::thread([completion = std::move(completion), status = *a.status, error = a.error] { completion(status, error); }).detach();
}

}  // namespace cloudkit
