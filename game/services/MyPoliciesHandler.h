#pragma once

namespace horde {

// The two policy acceptance flags in the preference store: plain keys, int 1 or 0, written without a flush.
class MyPoliciesHandler {
public:
    MyPoliciesHandler() = delete;

    static constexpr const char* PrivacyPolicyAcceptedWord = "PrivacyPolicyAccepted";
    static constexpr const char* TermsOfServiceAcceptedWord = "TermOfServiceAccepted";

    // Only a stored 1 reads true.
    static bool PrivacyPolicyAccepted();
    static void SetPrivacyPolicyAccepted(bool value);
    static bool TermsOfServiceAccepted();
    static void SetTermsOfServiceAccepted(bool value);
};

}  // namespace horde
