/*
 * Asks a network resolver for two A/B tests and turns the answers into flags. ResolveAbTests runs
 * ResolveBoth as a job, which starts ResolveOne for each test and waits until a shared counter is
 * back at zero. Each finished request marks the interceptor's text as outdated before its Apply
 * method reads the answer. An answer that an Apply method does not know is reported and deleted,
 * and leaves the flags as they were.
 */
#include "services/abtest/AbTestManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "foundation/base/AsyncJob.h"
#include "foundation/base/Precondition.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::ABTest {

namespace {
const engine::Logger kLog("AbTestManager");
using Orvix::Kit::BaseKit::Async::AsyncJob;
using Orvix::Kit::BaseKit::Utils::Precondition;
}  // namespace

AbTestManager::AbTestManager(Orvix::Kit::BaseKit::Async::AsyncJobExecutor* asyncJobExecutor,
                             const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager,
                             Event::EventManager* eventManager,
                             const DynamicScreens::DynamicScreenHelper* dynamicScreenHelper,
                             const std::string& urlLibraryKey, const std::string& appToken,
                             const std::string& installationId, int timeOut)
    : _asyncJobExecutor(asyncJobExecutor), _dynamicScreenHelper(dynamicScreenHelper) {
    Precondition::CheckNotNull(asyncJobExecutor);
    Precondition::CheckNotNull(deviceManager);
    Precondition::CheckNotNull(eventManager);
    Precondition::CheckNotNull(dynamicScreenHelper);
    // The resolver is given a raw pointer to the storage and the interceptor one to the resolver.
    // The header declares the three in this order, so they are destroyed in reverse and no pointer
    // outlives its target.
    _storage = std::make_unique<Orvix::Kit::AbtestKit::AbTestStorageFile>(STORAGE_FILE_VERSION);
    _resolver = std::make_unique<Orvix::Kit::AbtestKit::AbTestResolverNetwork>(
        deviceManager, _storage.get(), urlLibraryKey, appToken, installationId, timeOut);
    _interceptor = std::make_unique<AbTestEventInterceptor>(_resolver.get());
    eventManager->AddInterceptor(_interceptor.get());
}

void AbTestEventInterceptor::Intercept(Orvix::Kit::EventKit::Event::Builder& builder) {
    static constexpr Orvix::Kit::EventKit::SharedText::Literal kColumn{AB_TEST_EVENT_COLUMN_NAME};
    // The text is kept between events, so the values are read and written as JSON only after a
    // change and not for each event.
    if (_stale) {
        _text = ValuesText(_resolver->GetAllResolvedValues());
        _stale = false;
    }
    builder.Put(kColumn, _text);
}

std::string AbTestEventInterceptor::ValuesText(const std::vector<Orvix::Kit::AbtestKit::AbTestValue>& all) {
    // Created as an array explicitly, because an untouched JSON value would be written as "null"
    // and not as "[]".
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& value : all) {
        // Local values are defaults that did not come from the back end, so events do not report
        // them.
        if (value.local) continue;
        nlohmann::ordered_json entry;
        entry[AB_TEST_KEY] = value.key;
        entry[VARIATION] = value.variation;
        values.push_back(std::move(entry));
    }
    return values.dump();
}

void AbTestManager::ResolveAbTests(std::function<void()> onFinished) {
    // The job's result is ignored, so onFinished also runs after a failure. It may be empty.
    _asyncJobExecutor->Execute(
        std::make_shared<AsyncJob>(ResolveBoth(), [onFinished = std::move(onFinished)](bool) {
            if (onFinished) onFinished();
        }));
}

engine::Routine AbTestManager::ResolveBoth() {
    // The counter is raised before each start because a completion may run inside ResolveOne. Then
    // it goes 1, 0, 1, 0 and the wait ends at once; with two open requests it goes 1, 2, 1, 0. The
    // 0 in between does no harm, as it is tested only after both have started.
    _pending = 1;
    ResolveOne(AMPLITUDE_TRACKING_KEY, [this] {
        ApplyTracking();
        --_pending;
    });
    ++_pending;
    ResolveOne(LESSON_OPTI_KEY, [this] {
        ApplyLessonOpti();
        --_pending;
    });
    co_await engine::WaitUntil([this] { return _pending <= 0; });
}

void AbTestManager::ResolveOne(const std::string& key, std::function<void()> completion) {
    // Without a due onboarding no request is made: the completion runs right here and reads
    // whatever the resolver already holds.
    if (!_dynamicScreenHelper->ShouldDisplayOnBoarding()) {
        completion();
        return;
    }
    // The completion must run on failure as well, or _pending would never reach zero and
    // ResolveBoth would wait forever.
    _asyncJobExecutor->Execute(std::make_shared<AsyncJob>(_resolver->ResolveValue(key, "control", nullptr),
                                                          [this, completion = std::move(completion)](bool) {
                                                              _interceptor->ValuesChanged();
                                                              completion();
                                                          }));
}

void AbTestManager::ApplyTracking() {
    const auto value = _resolver->GetResolvedValue(AMPLITUDE_TRACKING_KEY);
    // A local value counts as control, whatever its variation says.
    if (value.local || value.variation == AMPLITUDE_TRACKING_CONTROL) {
        _amplitudeTracking = false;
    } else if (value.variation == AMPLITUDE_TRACKING_ENABLE) {
        _amplitudeTracking = true;
    } else {
        const std::string message = "Amplitude tracking ab test  unknown variation " + value.variation;
        platform::sdk::CrashReporting::Shared().LogException(message, false);
        kLog.Error(message);
        Forget(AMPLITUDE_TRACKING_KEY);
    }
}

void AbTestManager::ApplyLessonOpti() {
    const auto value = _resolver->GetResolvedValue(LESSON_OPTI_KEY);
    const std::string& v = value.variation;
    if (value.local || v == LESSON_OPTI_CONTROL) {
        _interstitialBeforeResult = false;
        _newFtue = false;
    } else if (v == LESSON_OPTI_INTER || v == LESSON_OPTI_FTUE || v == LESSON_OPTI_NEW_ADS_PREVIEW) {
        // Each flag is off for just one of the three variations: "new_ads_lessons" gives true and
        // false, "previews_ftue" false and true, "new_ads_and_preview" true and true. Control does
        // not touch _lessonOptiEvent.
        _interstitialBeforeResult = v != LESSON_OPTI_FTUE;
        _newFtue = v != LESSON_OPTI_INTER;
        _lessonOptiEvent = v;
    } else {
        const std::string message = "Lesson opti ab test  unknown variation " + v;
        platform::sdk::CrashReporting::Shared().LogException(message, false);
        kLog.Error(message);
        Forget(LESSON_OPTI_KEY);
    }
}

void AbTestManager::Forget(const char* key) {
    _resolver->DeleteResolvedKey(key);
    // Without this, events would go on carrying the variation that was just deleted.
    _interceptor->ValuesChanged();
}

}  // namespace StompwellScripts::ABTest
