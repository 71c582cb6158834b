/*
 * Reads a missing key as 0, so a player who was never asked has accepted neither policy; setting
 * false writes 0 and does not remove the key.
 */
#include "game/services/MyPoliciesHandler.h"

#include "engine/prefs/PlayerPrefs.h"

namespace horde {

bool MyPoliciesHandler::PrivacyPolicyAccepted() {
    return PlayerPrefs::GetInt(PrivacyPolicyAcceptedWord, 0) == 1;
}
void MyPoliciesHandler::SetPrivacyPolicyAccepted(bool value) {
    PlayerPrefs::SetInt(PrivacyPolicyAcceptedWord, value ? 1 : 0);
}
bool MyPoliciesHandler::TermsOfServiceAccepted() {
    return PlayerPrefs::GetInt(TermsOfServiceAcceptedWord, 0) == 1;
}
void MyPoliciesHandler::SetTermsOfServiceAccepted(bool value) {
    PlayerPrefs::SetInt(TermsOfServiceAcceptedWord, value ? 1 : 0);
}

}  // namespace horde
