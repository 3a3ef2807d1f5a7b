#pragma once
// The app's own A/B tests: product-analytics tracking and the lesson optimisation, resolved
// once at launch and read as flags afterwards.
#include <functional>
#include <memory>
#include <string>

#include "foundation/abtest/AbTestResolver.h"
#include "foundation/abtest/AbTestStorage.h"
#include "foundation/base/AsyncJobExecutor.h"
#include "foundation/base/DeviceManager.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "services/events/EventManager.h"

namespace StompwellScripts::ABTest {

class IAbTestManager {
public:
    virtual ~IAbTestManager() = default;
    virtual bool AmplitudeTracking() const = 0;
    virtual bool NewFtue() const = 0;
    virtual bool InterstitialBeforeResult() const = 0;
    virtual const std::string& LessonOptiEvent() const = 0;
    // One job resolving both tests; onFinished is called once both have answered, successfully
    // or not.
    virtual void ResolveAbTests(std::function<void()> onFinished) = 0;
};

// Puts "abtests" on every event: the variations obtained from the back end, in stored order, as
// the JSON text [{"abtest_key": key, "variation": variation}, ...] ("[]" without any). The text is
// made from the resolver's values at the first event and again after each ValuesChanged, so
// whoever changes the values through the resolver tells the interceptor.
class AbTestEventInterceptor final : public Orvix::Kit::EventKit::EventInterceptor {
public:
    static constexpr const char* AB_TEST_EVENT_COLUMN_NAME = "abtests";
    static constexpr const char* AB_TEST_KEY = "abtest_key";
    static constexpr const char* VARIATION = "variation";

    // The resolver must outlive the interceptor.
    explicit AbTestEventInterceptor(const Orvix::Kit::AbtestKit::AbTestResolver* resolver)
        : _resolver(resolver) {}
    void Intercept(Orvix::Kit::EventKit::Event::Builder& builder) override;
    // The resolver's values may have changed: the next event reads them again.
    void ValuesChanged() { _stale = true; }

private:
    static std::string ValuesText(const std::vector<Orvix::Kit::AbtestKit::AbTestValue>& all);
    const Orvix::Kit::AbtestKit::AbTestResolver* _resolver;
    bool _stale = true;
    Orvix::Kit::EventKit::SharedText _text;
};

class AbTestManager final : public IAbTestManager {
public:
    static constexpr const char* STORAGE_FILE_VERSION = "_v2";
    static constexpr const char* AMPLITUDE_TRACKING_KEY = "amplitude_event_001";
    static constexpr const char* AMPLITUDE_TRACKING_CONTROL = "control";
    static constexpr const char* AMPLITUDE_TRACKING_ENABLE = "event_amplitude_on";
    static constexpr const char* LESSON_OPTI_KEY = "lesson_optimization_003";
    static constexpr const char* LESSON_OPTI_CONTROL = "control";
    static constexpr const char* LESSON_OPTI_INTER = "new_ads_lessons";
    static constexpr const char* LESSON_OPTI_FTUE = "previews_ftue";
    static constexpr const char* LESSON_OPTI_NEW_ADS_PREVIEW = "new_ads_and_preview";

    // The four services must be non-null and outlive the manager; urlLibraryKey is the
    // end-point URL itself. Adds the "abtests" column to the event manager's events.
    AbTestManager(Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                  const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                  Event::EventManager* eventManager,
                  const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                  const std::string& urlLibraryKey, const std::string& appToken,
                  const std::string& installationId, int timeOut);

    bool AmplitudeTracking() const override { return _amplitudeTracking; }
    bool NewFtue() const override { return _newFtue; }
    bool InterstitialBeforeResult() const override { return _interstitialBeforeResult; }
    const std::string& LessonOptiEvent() const override { return _lessonOptiEvent; }
    void ResolveAbTests(std::function<void()> onFinished) override;

private:
    engine::Routine ResolveBoth();
    void ResolveOne(const std::string& key, std::function<void()> completion);
    void ApplyTracking();
    void ApplyLessonOpti();
    // Drops a stored answer that the app does not know.
    void Forget(const char* key);

    Orvix::Kit::BaseKit::Async::AsyncJobExecutor* _asyncJobExecutor;
    const DynamicScreens::DynamicScreenHelper* _dynamicScreenHelper;
    std::unique_ptr<Orvix::Kit::AbtestKit::AbTestStorageFile> _storage;
    std::unique_ptr<Orvix::Kit::AbtestKit::AbTestResolverNetwork> _resolver;
    std::unique_ptr<AbTestEventInterceptor> _interceptor;
    bool _amplitudeTracking = false;
    bool _newFtue = false;
    bool _interstitialBeforeResult = false;
    std::string _lessonOptiEvent = "not_set_yet";
    int _pending = 0;
};

}  // namespace StompwellScripts::ABTest
