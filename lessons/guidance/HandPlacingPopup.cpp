/*
 * Decides when the hand position popup is due and plays its pictures. The manager maps three
 * lesson ids to an animation type; callers ask ShouldDisplayPopup first, then DisplayPopup, which
 * opens the screen with the type as a number. The screen finds the sequence for that type and
 * pack, runs it as a routine until the popup is closed, then calls the caller's callback. A later
 * lesson finished with a high enough score marks the feature as discovered, after which
 * ShouldDisplayPopup answers no for it. All managers share one default pack id.
 */
#include "lessons/guidance/HandPlacingPopup.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Tutorial::HandAnimation {

using Lessons::Feature;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Screen::Orientation;
using Screen::ScreenNavigationEnum;

namespace {
// The default pack id given to the first manager, kept for every later one.
std::optional<std::string>& DefaultSamplePackAbTest() {
    // A static inside a function is created on first use, so it is ready even for a manager built
    // during static initialisation.
    static std::optional<std::string> id;
    return id;
}
}  // namespace

// A value outside the enum is printed as its number, so a type cast from 7 reads "7" in the error
// messages that use this.
std::string ToString(HandAnimationType type) {
    switch (type) {
        case HandAnimationType::Beat:
            return "Beat";
        case HandAnimationType::Melody:
            return "Melody";
        case HandAnimationType::BeatAndMelody:
            return "BeatAndMelody";
    }
    return std::to_string(static_cast<int>(type));
}

// The result points into HandAnimationDatas, so it is valid only as long as that vector is neither
// changed nor destroyed. The running slide show depends on this.
const HandAnimationData* HandAnimationSO::GetAnimationData(HandAnimationType type,
                                                           const std::string& packId) const {
    for (const HandAnimationData& data : HandAnimationDatas)
        if (data.handAnimationType == type && data.packId == packId) return &data;
    return nullptr;
}

HandAnimationSO HandAnimationSO::Default(const std::string& defaultPackId) {
    // Pictures drawn in code: a hand's touch point moving over the pads.
    auto picture = [](const std::string& name) { return engine::render::AppSprite(name); };
    HandAnimationSO so;
    // The values follow the field order of HandAnimationData, so reordering that struct would
    // break these entries. Two pictures at 0.6 s simply alternate, a cycle of 1.2 s.
    so.HandAnimationDatas.push_back({defaultPackId,
                                     "hand_placement_beat_title",
                                     "hand_placement_done",
                                     HandAnimationType::Beat,
                                     {picture("circle"), picture("ring")},
                                     0.6f});
    so.HandAnimationDatas.push_back({defaultPackId,
                                     "hand_placement_melody_title",
                                     "hand_placement_done",
                                     HandAnimationType::Melody,
                                     {picture("ring"), picture("circle"), picture("icon_heart")},
                                     0.6f});
    // Four pictures run 0 1 2 3 2 1 before repeating: six steps of 0.5 s, a cycle of 3 s.
    so.HandAnimationDatas.push_back(
        {defaultPackId,
         "hand_placement_beat_and_melody_title",
         "hand_placement_done",
         HandAnimationType::BeatAndMelody,
         {picture("circle"), picture("ring"), picture("icon_star"), picture("icon_plus")},
         0.5f});
    return so;
}

// Turns round at each end without showing the end picture twice. With three pictures, index 2
// moving forward becomes index 1 moving back.
void PingPong::Advance(std::size_t count) {
    // With no or one picture there is no neighbour to move to, and count - 1 below would wrap
    // round for zero.
    if (count < 2) {
        index = 0;
        return;
    }
    if (index == 0 && direction == -1) {
        direction = 1;
        index = 1;
    } else if (index == count - 1 && direction == 1) {
        direction = -1;
        --index;
    } else {
        // Plain step between the ends. The two branches above have caught both ends, so the
        // unsigned index can't drop below zero or reach count.
        index = direction > 0 ? index + 1 : index - 1;
    }
}

HandPlacingPopupManagerImpl::HandPlacingPopupManagerImpl(
    Lessons::LessonManager* lessonManager, Lessons::FeatureDiscoveryManager* featureDiscoveryManager,
    Screen::ScreenManager* screenManager, std::string defaultSamplePackAbTest)
    : _lessonManager(lessonManager),
      _featureDiscoveryManager(featureDiscoveryManager),
      _screenManager(screenManager) {
    Precondition::CheckNotNull(_lessonManager);
    Precondition::CheckNotNull(_featureDiscoveryManager);
    Precondition::CheckNotNull(_screenManager);
    // Only the first manager's id is stored. If the first is given "A" and a second "B", the
    // second works with "A" too.
    if (!DefaultSamplePackAbTest()) DefaultSamplePackAbTest() = std::move(defaultSamplePackAbTest);
    _defaultSamplePackAbTest = *DefaultSamplePackAbTest();
    // The keys have the form of Lesson::GenerateLessonId, the pack id followed by a number from
    // one: pack "P" gives "P1", "P2" and "P3". If that form changes, these keys must follow or no
    // lesson is found.
    _lessonHandAnimationMap = {{_defaultSamplePackAbTest + "1", HandAnimationType::Beat},
                               {_defaultSamplePackAbTest + "2", HandAnimationType::Melody},
                               {_defaultSamplePackAbTest + "3", HandAnimationType::BeatAndMelody}};
}

// Managers that already exist keep their own copy of the id; only those built later are affected.
void HandPlacingPopupManagerImpl::ResetDefaultSamplePackForTesting() {
    DefaultSamplePackAbTest().reset();
}

HandPlacingPopupManagerImpl::~HandPlacingPopupManagerImpl() {
    // The handler captures this, so the subscription ends before the members it uses are
    // destroyed.
    _finishedSubscription.Reset();
}

Feature HandPlacingPopupManagerImpl::FeatureOf(HandAnimationType type) {
    switch (type) {
        case HandAnimationType::Beat:
            return Feature::PopupHandPlacementBeat;
        case HandAnimationType::Melody:
            return Feature::PopupHandPlacementMelody;
        case HandAnimationType::BeatAndMelody:
            return Feature::PopupHandPlacementBeatAndMelody;
    }
    // Reached only by a number cast to the enum that matches none of its values.
    throw engine::ArgumentException("unknown animation type " + ToString(type), "type");
}

// Answers yes only if every check passes: manual mode, the switch on, a lesson of the default
// pack, one of the three mapped ids, and a feature still to be discovered. It changes nothing, so
// it can be asked repeatedly, and a null lesson gives no.
bool HandPlacingPopupManagerImpl::ShouldDisplayPopup(const Lessons::Lesson* lesson,
                                                     Lessons::LessonMode mode) {
    if (mode != Lessons::LessonMode::Manual) return false;
    if (!_shouldDisplayPopup) return false;
    if (!lesson || lesson->SamplePackId != _defaultSamplePackAbTest) return false;
    const auto found = _lessonHandAnimationMap.find(lesson->Id);
    if (found == _lessonHandAnimationMap.end()) return false;
    return _featureDiscoveryManager->GetDiscoveryState(FeatureOf(found->second)) ==
           Lessons::DiscoveryState::ToDiscover;
}

// Checks only that the lesson is mapped. Mode, switch and discovery state are not looked at again,
// so the caller must have asked ShouldDisplayPopup.
void HandPlacingPopupManagerImpl::DisplayPopup(const Lessons::Lesson* lesson,
                                               std::function<void()> callback) {
    Precondition::CheckNotNull(lesson, "lesson cannot be null here");
    const auto found = _lessonHandAnimationMap.find(lesson->Id);
    if (found == _lessonHandAnimationMap.end())
        throw engine::Exception(lesson->Id +
                                " not found in map, make sure to call ShouldDisplayPopup() before calling "
                                "DisplayPopup()");
    // Kept for OnLessonFinished, which marks the feature of the popup shown last.
    _handAnimationType = found->second;
    _screenManager->ShowPopupHandPlacing(static_cast<int>(_handAnimationType), std::move(callback),
                                         Screen::Orientation::Fade);
    // Subscribes on the first display only. A second handler would handle each finished lesson
    // twice. The subscription then lasts as long as the manager.
    if (!_finishedSubscription.active())
        _finishedSubscription = _lessonManager->LessonFinishedEvent.Scoped(
            [this](const Lessons::LessonScoreResult& result, Lessons::LessonMode mode, bool) {
                OnLessonFinished(result, mode);
            });
}

void HandPlacingPopupManagerImpl::OnLessonFinished(const Lessons::LessonScoreResult& result,
                                                   Lessons::LessonMode mode) {
    // Watching a demo proves nothing about the player's hands, so only other modes count.
    if (mode == Lessons::LessonMode::Demo) return;
    // The dereference relies on LessonScoreResult throwing when it is built with a null lesson.
    const Lessons::Lesson& lesson = *result.lesson;
    if (lesson.SamplePackId != _defaultSamplePackAbTest || !_lessonHandAnimationMap.contains(lesson.Id))
        return;
    // The comparison is strict: a score exactly on the bound leaves the feature undiscovered and
    // the popup still due.
    if (result.BestScorePercent > Lessons::LessonConstants::ScoreRequiredToUnlockNextLesson)
        _featureDiscoveryManager->MarkFeatureAsDiscovered(FeatureOf(_handAnimationType));
}

// ----- Popup screen

HandPlacingPopupBehaviour::HandPlacingPopupBehaviour(Parts parts, HandAnimationSO handAnimationSO,
                                                     ScreenManagerProvider screenManager,
                                                     std::string defaultSamplePackId)
    : _parts(parts),
      _handAnimationSO(std::move(handAnimationSO)),
      _screenManagerProvider(std::move(screenManager)),
      _defaultSamplePackAbTest(std::move(defaultSamplePackId)) {
    _screenName = ScreenNavigationEnum::HandPlacingPopup;
}

void HandPlacingPopupBehaviour::Awake() {
    ScreenBehaviour::Awake();
    // The manager is asked for here rather than in the constructor. An empty provider leaves it
    // null, which OnCloseButtonClicked handles.
    _screenManager = _screenManagerProvider ? _screenManagerProvider() : nullptr;
    if (_parts.doneButton) _parts.doneButton->onClick.Subscribe([this] { OnCloseButtonClicked(); });
}

void HandPlacingPopupBehaviour::Show(int handAnimationType, std::function<void()> callback,
                                     Orientation orientation) {
    ScreenBehaviour::Show(ScreenNavigationEnum::LessonPad, orientation);
    // The cast accepts any number; an unknown one finds no sequence below and throws.
    const auto type = static_cast<HandAnimationType>(handAnimationType);
    const HandAnimationData* data = _handAnimationSO.GetAnimationData(type, _defaultSamplePackAbTest);
    if (!data) throw engine::ArgumentException(ToString(type) + " is not a valid animation type", "type");
    if (_parts.title)
        _parts.title->SetText(i18n::LocalizationManager::GetLocalizedValue(data->titleTranslationKey));
    if (_parts.doneButtonText)
        _parts.doneButtonText->SetText(
            i18n::LocalizationManager::GetLocalizedValue(data->buttonTranslationKey));
    // A popup shown again while running must stop its old routine first, or two routines would
    // move the same slide and picture.
    StopSlideShow();
    _slideShowRoutine = StartRoutine(SlideShow(data));
    _callback = std::move(callback);
}

// The coroutine keeps the raw pointer across its waits. It points into _handAnimationSO, a member
// of this object that must stay unchanged while the show runs.
engine::Routine HandPlacingPopupBehaviour::SlideShow(const HandAnimationData* data) {
    // Each show starts again at the first picture, moving forward.
    _slide = PingPong{};
    const std::size_t count = data->steps.size();
    if (count == 0) co_return;
    while (true) {
        // Recorded before Advance, since _slide then already names the next picture.
        _shownPicture = _slide.index;
        if (_parts.handImage) _parts.handImage->SetSprite(data->steps[_shownPicture]);
        // A single picture stays up and the routine ends, instead of waking for ever to set the
        // same sprite.
        if (count < 2) co_return;
        _slide.Advance(count);
        co_await engine::WaitForSeconds{data->animationSpeed};
    }
}

void HandPlacingPopupBehaviour::StopSlideShow() {
    _slideShowRoutine.Stop();
}

void HandPlacingPopupBehaviour::OnCloseButtonClicked() {
    StopSlideShow();
    // With a manager the popup is closed through it; without one the screen hides itself, with the
    // same destination and transition.
    if (_screenManager)
        _screenManager->HidePopupHandPlacing(ScreenNavigationEnum::LessonPad, Orientation::Fade);
    else
        Hide(ScreenNavigationEnum::LessonPad, Orientation::Fade);
    // The callback is moved out before it runs, so if it shows the popup again, the new callback
    // is stored without overwriting the function being executed. An empty callback is skipped.
    if (auto callback = std::move(_callback)) callback();
}

HandPlacingPopupBehaviour* HandPlacingPopupBehaviour::Build(engine::GameObject* parent,
                                                            ScreenManagerProvider screenManager,
                                                            std::string defaultSamplePackId) {
    using namespace engine::ui;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 900);
    Picture(*s.content, "", {0, 0, 0, 0.75f}, true);
    engine::GameObject* card = Stretch("Card", s.content, {0.08f, 0.2f}, {0.92f, 0.8f});
    Picture(*card, "rounded_rect", {0.13f, 0.13f, 0.18f, 1}, true);
    Parts parts;
    // Title, hand and button take separate height bands of the card: 0.8 to 1, 0.3 to 0.78 and
    // 0.06 to 0.2, so they don't overlap on any card size.
    parts.title = Label(*Stretch("Title", card, {0, 0.8f}, {1, 1}, {60, 0}, {-60, -30}), 64, Color::white(),
                        TextAnchor::MiddleCenter, true);
    engine::GameObject* hand = Stretch("Hand", card, {0.2f, 0.3f}, {0.8f, 0.78f});
    parts.handImage = Picture(*hand, "", Palette::Orange, true);
    parts.handImage->SetPreserveAspect(true);
    engine::GameObject* done = Stretch("Done", card, {0.2f, 0.06f}, {0.8f, 0.2f});
    const LabelledButton doneButton = RoundedButton(*done, Palette::Orange, 56, Color::white(), 24);
    parts.doneButton = doneButton.button;
    parts.doneButtonText = doneButton.label;
    // The pack id is copied, not moved: it is used twice in one call, and the order in which
    // arguments are evaluated is not fixed, so a move could empty it before Default reads it.
    return s.Finish<HandPlacingPopupBehaviour>(parts, HandAnimationSO::Default(defaultSamplePackId),
                                               std::move(screenManager), defaultSamplePackId);
}

void HandPlacingPopupBehaviour::RegisterTemplate(ScreenManagerProvider screenManager,
                                                 std::string defaultSamplePackId) {
    engine::Templates::Register(TemplateName,
                                [screenManager, defaultSamplePackId](engine::GameObject* parent) {
                                    return &Build(parent, screenManager, defaultSamplePackId)->gameObject();
                                });
}

}  // namespace StompwellScripts::Tutorial::HandAnimation
