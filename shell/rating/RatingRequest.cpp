/*
 * Runs the store's review flow as two routines on a host behaviour, and shows a plain alert in its
 * place for the editor. The first routine stores the review info and sets _reviewReady; the second
 * waits for that state, launches the flow and then clears both. Store callbacks write only to
 * shared answer objects, which the routines poll.
 */
#include "shell/rating/RatingRequest.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace Rating {

namespace {
const engine::Logger kLog("RatingRequest");
}

RatingRequestAndroid::RatingRequestAndroid(engine::Behaviour* host, platform::sdk::InAppReview& reviewManager)
    : _host(host), _reviewManager(reviewManager) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(host);
}

RatingRequestAndroid::~RatingRequestAndroid() {
    // The routines use this object's members while running on a host that may live longer, so they
    // must end with it.
    for (auto& routine : _routines) routine.Stop();
}

void RatingRequestAndroid::RequestReview() {
    Start(RequestReviewRoutine());
}

void RatingRequestAndroid::DisplayReview() {
    Start(DisplayReviewRoutine());
}

void RatingRequestAndroid::Start(engine::Routine routine) {
    // Finished handles are removed on each start, so the list does not keep growing.
    std::erase_if(_routines, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    engine::Behaviour* host = _host.Get();
    if (!host) {
        kLog.Error("the review flow's host is gone; nothing is asked of the store");
        return;
    }
    engine::RoutineHandle handle = host->StartRoutine(std::move(routine));
    if (handle.IsRunning()) _routines.push_back(std::move(handle));
}

engine::Routine RatingRequestAndroid::RequestReviewRoutine() {
    // Shared ownership lets the store answer after this routine has been stopped.
    auto answer = std::make_shared<RequestAnswer>();
    _reviewManager.RequestReviewFlow([answer](std::optional<platform::sdk::ReviewInfo> info) {
        {
            std::lock_guard lock(answer->mutex);
            answer->info = info;
        }
        // Set after the info is stored, so a routine that sees it finds the answer complete.
        answer->done = true;
    });
    auto answered = [answer] { return answer->done.load(); };
    co_await engine::WaitUntil(answered);
    std::optional<platform::sdk::ReviewInfo> info;
    {
        std::lock_guard lock(answer->mutex);
        info = answer->info;
    }
    if (!info) {
        kLog.Warning("the store could not prepare a review flow");
        _reviewReady = LoadReviewState::error;
        co_return;
    }
    _playReviewInfo = info;
    _reviewReady = LoadReviewState::success;
}

engine::Routine RatingRequestAndroid::DisplayReviewRoutine() {
    // A display may be asked for before preparation ends; with no request made, it keeps waiting.
    auto prepared = [this] { return _reviewReady != LoadReviewState::notSet; };
    co_await engine::WaitUntil(prepared);
    if (_reviewReady != LoadReviewState::success || !_playReviewInfo) co_return;

    auto launch = std::make_shared<LaunchAnswer>();
    _launchFlowOperation = launch;
    _reviewManager.LaunchReviewFlow(*_playReviewInfo, [launch] { launch->closed = true; });
    auto closed = [launch] { return launch->closed.load(); };
    co_await engine::WaitUntil(closed);
    // A later display may have put its own answer here, which must stay.
    if (_launchFlowOperation == launch) _launchFlowOperation.reset();
    _playReviewInfo.reset();
    // The info serves one launch, so the next display waits for a new request.
    _reviewReady = LoadReviewState::notSet;
}

void RatingRequestEditor::DisplayReview() {
    // An alert still held from an earlier call is dismissed before the assignment destroys it.
    if (_dialog) _dialog->Dismiss();
    _dialog = std::make_unique<Orvix::Platform::Os::NativeAlertDialog>(Title, Message);
    _dialog->AddAction("OK", [] {});
    _dialog->Show();
}

}  // namespace Rating
