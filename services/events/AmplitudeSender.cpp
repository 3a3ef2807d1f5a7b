#include "services/events/AmplitudeSender.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "services/events/EventManager.h"

namespace StompwellScripts::Analytics {

using ordered = nlohmann::ordered_json;
using engine::io::PlayerPrefs;

namespace {
const engine::Logger kLog("AmplitudeSender");

// Once per installation: true the first time, remembered under the key.
bool FirstTime(const char* key) {
    if (PlayerPrefs::HasKey(key)) return false;
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::Save();
    return true;
}

std::string TwoDecimals(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}
}  // namespace

void LoggingAmplitudeSender::Send(const std::string& eventName, const std::string& properties) {
    kLog.Info(eventName + " " + properties);
}

void LoggingAmplitudeSender::SendOpenAppEvent(const std::string& catalog) {
    if (!FirstTime(FirstSessionKey)) return;
    ordered p;
    p["Catalog"] = catalog;
    p["LessonOpti"] = _lessonOptiLabel;
    Send("First Open", p.dump());
}

void LoggingAmplitudeSender::SendEnterAppEvent() {
    if (FirstTime(FirstAppEnterKey)) Send("Enter App", "{}");
}

void LoggingAmplitudeSender::SendSamplePackLoaded(ScreenNavigationEnum origin, const std::string& samplePackId,
                                                  EventEnums::PadScreenArrivedFromDetail fromDetail) {
    ordered p;
    p["From"] = Common::ToString(origin) + "/" + EventEnums::StringValue(fromDetail);
    p["Sample Pack id"] = samplePackId;
    Send("Load Sample Pack", p.dump());
    kLog.Info("user property Sample Pack Loaded +1");
}

void LoggingAmplitudeSender::SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) {
    ordered p;
    p["slide"] = EventEnums::StringValue(slide);
    Send("onboarding_custom_slide_displayed", p.dump());
}

void LoggingAmplitudeSender::SendFreePadDisplayed(EventEnums::PadScreenArrivedFromDetail fromDetail,
                                                  const std::string& samplePackId) {
    ordered p;
    p["From"] = EventEnums::StringValue(fromDetail);
    p["Sample Pack id"] = samplePackId;
    Send("Free Pad Displayed", p.dump());
}

void LoggingAmplitudeSender::SendFreePadDismiss(const std::string& samplePackId, int actionCount, float duration,
                                                ScreenNavigationEnum reason) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Actions"] = actionCount;
    p["Duration"] = TwoDecimals(duration);
    p["Reason"] = Event::FreePadDismissReasonValue(reason);
    Send("Free Pad Dismiss", p.dump());
}

void LoggingAmplitudeSender::SendLessonPreviewStateChanged(PreviewLessonStateEnum state, const std::string& lessonId) {
    ordered p;
    p["State"] = state == PreviewLessonStateEnum::Listen ? "Listen" : "Stop";
    p["Lesson id"] = lessonId;
    Send("Preview Lesson", p.dump());
}

void LoggingAmplitudeSender::SendLessonFinished(const std::string& samplePackId, const std::string& lessonId,
                                                float score, bool unlocked, int nbInputsNotCompleted,
                                                int nbInputsError, int nbInputsTooFast, int nbInputsTooSlow) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    p["Score"] = score;
    p["Unlocked"] = unlocked;
    p["Inputs Not Completed"] = nbInputsNotCompleted;
    p["Inputs Error"] = nbInputsError;
    p["Inputs Too Fast"] = nbInputsTooFast;
    p["Inputs Too Slow"] = nbInputsTooSlow;
    Send("Finish Lesson", p.dump());
    kLog.Info("user property Lessons Finished +1");
}

void LoggingAmplitudeSender::SendLessonButtonClick() { Send("Tap Lesson Button", "{}"); }

void LoggingAmplitudeSender::SendLessonCloseClick(const std::string& samplePackId, const std::string& lessonId) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    Send("Lesson Back Clicked", p.dump());
}

void LoggingAmplitudeSender::SendLessonStart(const std::string& samplePackId, const std::string& lessonId,
                                             ScreenNavigationEnum origin) {
    ordered p;
    p["Sample Pack id"] = samplePackId;
    p["Lesson id"] = lessonId;
    p["From"] = Common::ToString(origin);
    Send("Start Lesson", p.dump());
    kLog.Info("user property Lessons Started +1");
}

std::string TabLabel(Screen::BottomTabBarTab tab) {
    switch (tab) {
        case Screen::BottomTabBarTab::Catalogue:
            return "Catalog";
        case Screen::BottomTabBarTab::Records:
            return "My Music";
        case Screen::BottomTabBarTab::Progression:
            return "Progress";
        case Screen::BottomTabBarTab::Settings:
            return "Settings";
    }
    throw engine::ArgumentOutOfRangeException("Unknown tab " + std::to_string(static_cast<int>(tab)),
                                              "choice");
}

void LoggingAmplitudeSender::SendTapBarSwitch(Screen::BottomTabBarTab choice) {
    ordered p;
    p["TapBar item Click"] = TabLabel(choice);
    Send("TapBar Switch", p.dump());
}

void LoggingAmplitudeSender::SendBannerClicked(EventEnums::BannerClickedEnum type,
                                               const std::optional<std::string>& samplePackId) {
    ordered p;
    p["Type"] = EventEnums::StringValue(type);
    if (samplePackId) p["Sample pack id"] = *samplePackId;
    Send("Banner Clicked", p.dump());
}

}  // namespace StompwellScripts::Analytics
