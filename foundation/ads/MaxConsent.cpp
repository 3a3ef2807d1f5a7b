/*
 * Keeps the GDPR status in the player prefs and passes the user's answer to the SDK. The
 * constructor loads the stored status, SetUserConcernedByGdpr settles whether the user is
 * concerned, and granting or revoking takes effect only while that is so. Each change is saved at
 * once. While the status is UNDEFINED, the SDK is told nothing.
 */
#include "foundation/ads/MaxConsent.h"

#include <climits>

#include "engine/io/PlayerPrefs.h"
#include "foundation/ads/Debugger.h"
#include "platform/sdk/AdMediation.h"

namespace OrvixKits {

using engine::io::PlayerPrefs;

namespace {

// The stored status; anything that is not one of the four integers reads as NOTCONCERNED, which
// the SDK's next initialisation corrects.
GdprStatus ReadStored() {
    const std::string key = MaxConsent::kStorageKey;
    if (!PlayerPrefs::HasKey(key)) return GdprStatus::UNDEFINED;
    // Reads twice with different defaults: a stored 1 gives 1 both times, while a value that is
    // not an integer gives back each default, and the two differ.
    const int low = PlayerPrefs::GetInt(key, INT_MIN);
    const int high = PlayerPrefs::GetInt(key, INT_MAX);
    if (low != high) {
        Debugger::LogError(std::string("the stored ") + key + " is not an integer; read as NOTCONCERNED");
        return GdprStatus::NOTCONCERNED;
    }
    // The bounds are the lowest and highest GdprStatus, which keeps the cast below within the
    // enumeration; a stored 5 ends here.
    if (low < -2 || low > 1) {
        Debugger::LogError(std::string("the stored ") + key + " " + std::to_string(low) +
                           " is no status; read as NOTCONCERNED");
        return GdprStatus::NOTCONCERNED;
    }
    return static_cast<GdprStatus>(low);
}

}  // namespace

MaxConsent::MaxConsent(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                       platform::sdk::AdMediation& sdk)
    : deviceManager_(deviceManager), sdk_(sdk) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(deviceManager);
    gdprStatus_ = ReadStored();
}

void MaxConsent::Write(GdprStatus status) {
    gdprStatus_ = status;
    PlayerPrefs::SetInt(kStorageKey, static_cast<int>(status));
    PlayerPrefs::Save();
}

void MaxConsent::SetUserConcernedByGdpr(bool concerned) {
    // In the editor the argument is overruled, so the consent path stays open whatever the caller
    // passes.
    if (deviceManager_->IsEditor()) concerned = true;
    Debugger::Log(std::string("User is concerned by Gdpr : ") + (concerned ? "True" : "False"));
    userConcernedByGdpr_ = concerned;
    if (!concerned) {
        // This also replaces an earlier GRANTED or REVOKED; if the user is concerned again later,
        // the status restarts at UNDEFINED and the question is open once more.
        Write(GdprStatus::NOTCONCERNED);
    } else if (gdprStatus_ == GdprStatus::NOTCONCERNED || gdprStatus_ == GdprStatus::UNDEFINED) {
        Write(GdprStatus::UNDEFINED);
    } else {
        // The SDK keeps no consent across runs: an earlier answer is told again, or a refusal
        // would hold for one run only.
        sdk_.SetHasUserConsent(gdprStatus_ == GdprStatus::GRANTED);
    }
}

void MaxConsent::GrantConsentGdpr() {
    if (!userConcernedByGdpr_) {
        Debugger::Log("Granting consent for a user that is not concerned by it");
        return;
    }
    // Stored before the SDK is told, so the next run can repeat the answer from the prefs.
    Write(GdprStatus::GRANTED);
    sdk_.SetHasUserConsent(true);
    Debugger::Log("Granting Consent");
}

void MaxConsent::RevokeConsentGdpr() {
    if (!userConcernedByGdpr_) {
        Debugger::Log("Revoking consent for a user that is not concerned by it");
        return;
    }
    Write(GdprStatus::REVOKED);
    sdk_.SetHasUserConsent(false);
    Debugger::Log("Revoking Consent");
}

}  // namespace OrvixKits
