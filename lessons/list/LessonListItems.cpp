/*
 * Binds lessons and sample packs to recyclable list entries, and builds the rows and headers that
 * show them. A presenter takes its data from the config in HandleDataChange. PrepareView then
 * finds the view on the holder, links the two and pushes the values in, and AbandonView undoes the
 * link so that the view can serve another entry. The data must come first, because PrepareView
 * returns without binding while the lesson or pack is null. The two build functions create the
 * widgets and pass them to the views as Parts.
 */
#include "lessons/list/LessonListItems.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "lessons/list/HeaderVideo.h"
#include "lessons/ui/Scores.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {

using engine::anim::Tweens;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;
using Orvix::Kit::BaseKit::Utils::Precondition;
using namespace Palette;
using namespace engine::ui::kit;

namespace {
// The number of pads in one deck. It must equal the 4 rows by 3 columns that BuildLessonRow
// creates, because ApplyPadPreview throws when the counts differ.
constexpr std::size_t kDeckSize = 12;
constexpr float kTabletWidth = 1716;
// The phone's reference width less the list's side margins.
constexpr float kPhoneWidth = 1182;
constexpr float kVideoBorder = 12;
// The tablet list is this much wider than the phone's; its rows and header grow with it.
constexpr float kTabletScale = kTabletWidth / kPhoneWidth;

// Takes twelve states from the given index and fills up with Disable. With 15 states and first at
// 12, three are copied and nine stay disabled. An index past the end gives a fully disabled deck.
std::vector<PadPreviewState> DeckOf(const std::vector<PadPreviewState>& states, std::size_t first) {
    std::vector<PadPreviewState> deck(kDeckSize, PadPreviewState::Disable);
    for (std::size_t i = 0; i < kDeckSize && first + i < states.size(); ++i) deck[i] = states[first + i];
    return deck;
}

bool AnyEnabled(const std::vector<PadPreviewState>& deck) {
    return std::find(deck.begin(), deck.end(), PadPreviewState::Enable) != deck.end();
}
}  // namespace

// ---- rows

std::vector<PadPreviewState> LessonListItemPresenter::PadStatesOf(const Lesson& lesson,
                                                                  const PadSampleList& samples) {
    // The result has one state for each sample, in the pack's order, so an index here is a pad's
    // position. Samples are matched by address, so the lesson must refer to the same sample
    // objects as the list and not to equal copies.
    std::vector<PadPreviewState> states;
    states.reserve(samples.size());
    for (const auto& sample : samples) {
        const bool used = std::find(lesson.ActiveSamples.begin(), lesson.ActiveSamples.end(), sample.get()) !=
                          lesson.ActiveSamples.end();
        states.push_back(used ? PadPreviewState::Enable : PadPreviewState::Disable);
    }
    return states;
}

// The row has room for one deck, so this picks the one worth showing. If only index 13 of 24 is
// enabled, the label is "B" and the second pad lights up. When both decks are used, the pads are
// those of deck A under the label "A B". When neither is, deck A is shown with nothing lit.
DeckPreview LessonListItemPresenter::ChooseDeck(const std::vector<PadPreviewState>& states) {
    std::vector<PadPreviewState> deckA = DeckOf(states, 0);
    std::vector<PadPreviewState> deckB = DeckOf(states, kDeckSize);
    const bool a = AnyEnabled(deckA);
    const bool b = states.size() > kDeckSize && AnyEnabled(deckB);
    if (a && b) return {"A B", std::move(deckA)};
    if (!a && b) return {"B", std::move(deckB)};
    return {"A", std::move(deckA)};
}

void LessonListItemPresenter::HandleDataChange() {
    auto config = std::dynamic_pointer_cast<LessonListItemConfig>(Config());
    // A config of another type leaves the earlier data in place.
    if (!config) return;
    _lesson = config->Lesson;
    _position = config->Position;
    _services = config->ReferencePack;
}

// Fills a recycled view from scratch. Everything that differs between lessons has to be set here
// on both the locked and the unlocked path, or the row would keep a value from the lesson it
// showed before.
void LessonListItemPresenter::PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) {
    auto config = std::dynamic_pointer_cast<LessonListItemConfig>(data);
    auto* view = Holder() ? Holder()->GetComponent<LessonListItemViewBehaviour>() : nullptr;
    if (!config || !view || !_lesson) return;
    _view = view;
    view->SetPresenter(this);
    view->SetSampleManager(_services.sampleManager);
    view->SetTitle(_lesson->Title);
    // The view keeps these actions, so they hold the config weakly and do not prolong its life.
    // Once the config is gone, a tap does nothing. The lesson is captured from a local copy, so
    // the action stays with the lesson bound here.
    std::weak_ptr<LessonListItemConfig> weakConfig = config;
    LessonPtr lesson = _lesson;
    view->SetOnLessonListItemViewClickAction([weakConfig, lesson] {
        if (auto c = weakConfig.lock(); c && c->ClickAction) c->ClickAction(lesson);
    });
    view->SetOnLockedClickAction([weakConfig, lesson] {
        if (auto c = weakConfig.lock(); c && c->LockedClickAction) c->LockedClickAction(lesson);
    });

    std::vector<PadPreviewState> pads;
    // A pack whose samples cannot be fetched costs the row only its pads. The list stays empty,
    // which ChooseDeck turns into a fully disabled deck A, and the rest of the row is still filled
    // in.
    try {
        pads = PadStatesOf(*_lesson, _services.samplePackManager->GetSamples(_lesson->SamplePackId));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[LessonListItemPresenter] no pads for lesson ") + _lesson->Id + ": " +
                           e.what());
    }
    int stars = 0;
    if (_services.lessonManager->IsLessonUnlocked(*_lesson)) {
        // The best score is a fraction, so 0.85 is shown as 85 percent, while StarsOf gets the
        // fraction itself. A score of 0 counts as not tried yet.
        const float best = _services.lessonManager->GetBestScore(_lesson->Id);
        view->SetLessonState(best > 0 ? LessonViewState::Tried : LessonViewState::New);
        view->SetPadPreview(pads, true);
        view->SetBestScorePercentage(best * 100.0f);
        stars = StarsOf(best);
    } else {
        view->SetBestScorePercentage(0);
        view->SetLessonState(LessonViewState::Locked);
        view->SetPadPreview(pads, false);
    }
    view->SetNumberOfStars(stars);
    // This comes last because the decision needs both the lesson and the view to be set.
    SyncBounce();
}

// Only the first row invites a tap, and only while its lesson has no score above 0 and StartLesson
// is still to be discovered. A missing manager means no bounce.
bool LessonListItemPresenter::ShouldBounce() const {
    return _position == 0 && _lesson && _services.lessonManager &&
           !(_services.lessonManager->GetBestScore(_lesson->Id) > 0) && _services.featureDiscoveryManager &&
           _services.featureDiscoveryManager->GetDiscoveryState(Feature::StartLesson) ==
               DiscoveryState::ToDiscover;
}

void LessonListItemPresenter::SyncBounce() {
    if (!_view) return;
    if (ShouldBounce())
        _view->EnableBounce();
    else
        _view->DisableBounce();
}

// The view goes on to another entry, so its actions and its pointer to this presenter are cleared
// before it is let go. The bounce is stopped as well, or it would carry on under the next lesson.
// A second call does nothing.
void LessonListItemPresenter::AbandonView() {
    if (!_view) return;
    _view->DisableBounce();
    _view->SetPresenter(nullptr);
    _view->SetOnLessonListItemViewClickAction(nullptr);
    _view->SetOnLockedClickAction(nullptr);
    _view = nullptr;
}

// A row that is out of sight does not animate. On its return the conditions are checked again, so
// a lesson scored in the meantime no longer bounces.
void LessonListItemPresenter::HandleVisibilityChange() {
    if (State() == RecyclingState::Visible)
        SyncBounce();
    else if (_view)
        _view->DisableBounce();
}

void ApplyPadPreview(const std::vector<engine::ui::Image*>& pads, const std::vector<PadPreviewState>& states,
                     engine::ui::Color active, engine::ui::Color inactive) {
    // The counts are checked before any pad is coloured, so a mismatch never leaves the preview
    // half updated.
    if (states.size() != pads.size())
        throw engine::Exception("Number elements in the list is not the same as UI elements. PadStates : " +
                                std::to_string(states.size()));
    for (std::size_t i = 0; i < pads.size(); ++i)
        pads[i]->SetColor(states[i] == PadPreviewState::Enable ? active : inactive);
}

void LessonListItemViewBehaviour::Awake() {
    if (_parts.launchButton) _click = _parts.launchButton->onClick.Scoped([this] { OnClick(); });
    if (_parts.lockedButton)
        _lockedClick = _parts.lockedButton->onClick.Scoped([this] {
            if (_lockedClickAction) _lockedClickAction();
        });
}

void LessonListItemViewBehaviour::Start() {
    // A presenter may have been bound before the view started, so the bounce is decided again
    // here. If it is already running, EnableBounce returns at once.
    if (_presenter) _presenter->SyncBounce();
}

void LessonListItemViewBehaviour::OnDestroy() {
    // The endless tween must not outlive the transform it scales.
    DisableBounce();
    _click.Reset();
    _lockedClick.Reset();
}

// Shows exactly one of the three icons. A locked row is dimmed and its launch button disabled, and
// the button laid over the card takes the tap instead, so the row can still answer.
void LessonListItemViewBehaviour::SetLessonState(LessonViewState state) {
    const bool locked = state == LessonViewState::Locked;
    if (_parts.lockIcon) _parts.lockIcon->SetActive(locked);
    if (_parts.launchButton) _parts.launchButton->SetInteractable(!locked);
    if (_parts.lockedButton) _parts.lockedButton->gameObject().SetActive(locked);
    if (_parts.group) _parts.group->SetAlpha(locked ? ViewAlphaWhenLocked : 1.0f);
    if (_parts.playIcon) _parts.playIcon->SetActive(state == LessonViewState::New);
    if (_parts.retryIcon) _parts.retryIcon->SetActive(state == LessonViewState::Tried);
}

void LessonListItemViewBehaviour::SetTitle(const std::string& title) {
    if (_parts.title) _parts.title->SetText(title);
}

void LessonListItemViewBehaviour::SetBestScorePercentage(float percentage) {
    // Rounds down to a tenth, so a score never looks better than it is: 89.97 becomes 899.7, then
    // 899, and is shown as 89.9 and not as 90.
    if (_parts.bestScore) _parts.bestScore->SetText(PercentText(std::floor(percentage * 10.0f) / 10.0f));
}

void LessonListItemViewBehaviour::SetNumberOfStars(int count) {
    // A count of 2 lights stars 0 and 1. The other star is dimmed explicitly, since a recycled row
    // may still have it lit.
    for (int i = 0; i < 3; ++i)
        if (_parts.stars[i]) _parts.stars[i]->SetColor(count > i ? Gold : Dim);
}

void LessonListItemViewBehaviour::SetPadPreview(const std::vector<PadPreviewState>& padStates, bool) {
    // ChooseDeck returns twelve states whatever the input length, which matches the twelve pads of
    // a built row.
    const DeckPreview deck = LessonListItemPresenter::ChooseDeck(padStates);
    if (_parts.deckLabel) _parts.deckLabel->SetText(deck.label);
    ApplyPadPreview(_parts.pads, deck.states, ActiveColour, InactiveColour);
}

void LessonListItemViewBehaviour::EnableBounce() {
    // Binding, start and a change of visibility can each ask for the bounce. The flag stops a
    // second tween from being laid over the first.
    if (_bouncing || !_parts.bounceTarget) return;
    _bouncing = true;
    // Grows the card by 4 percent and shrinks it back, 0.45 seconds each way, until it is killed.
    Tweens::Scale(*_parts.bounceTarget, {1.04f, 1.04f, 1}, 0.45f)
        ->SetEase(engine::anim::Ease::InOutQuad)
        .SetLoops(-1, engine::anim::LoopType::Yoyo);
}

// Killing the tween leaves the card at whatever size it had reached, so the scale is put back to
// 1. The target is checked first because this also runs during destruction, when the card may
// already be gone.
void LessonListItemViewBehaviour::DisableBounce() {
    _bouncing = false;
    if (!_parts.bounceTarget || _parts.bounceTarget->IsDestroyed()) return;
    Tweens::Kill(_parts.bounceTarget);
    _parts.bounceTarget->SetLocalScale({1, 1, 1});
}

void LessonListItemViewBehaviour::OnClick() {
    if (_clickAction) _clickAction();
    if (_parts.sampleManager) _parts.sampleManager->PlaySample(Audio::ApplicationSoundUI::PlayLesson);
}

// ---- pack header

SamplePackDetailsPresenter::~SamplePackDetailsPresenter() {
    // The subscribed handler captures this presenter, so it must be gone before the presenter is.
    Unsubscribe();
}

void SamplePackDetailsPresenter::Unsubscribe() {
    _previewSubscription.Reset();
}

void SamplePackDetailsPresenter::HandleDataChange() {
    auto config = std::dynamic_pointer_cast<SamplePackDetailsConfig>(Config());
    if (!config) return;
    _pack = config->SamplePack;
    _previewManager = config->References.previewManager;
}

void SamplePackDetailsPresenter::PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) {
    auto config = std::dynamic_pointer_cast<SamplePackDetailsConfig>(data);
    auto* view = Holder() ? Holder()->GetComponent<SamplePackDetailsViewBehaviour>() : nullptr;
    if (!config || !view || !_pack) return;
    _view = view;
    view->SetPresenter(this);
    // Subscribed only while bound: the list drops its header at every show.
    Unsubscribe();
    if (_previewManager) {
        _previewSubscription = _previewManager->PreviewStatusChanged.Scoped(
            [this](const Content::Data::SamplePack& pack, PreviewStatus status) {
                HandlePreviewStatusChange(pack, status);
            });
        // The event reports only changes, so the current status is read once here. Without it, a
        // header bound during a preview would look stopped until the next change.
        _status = _previewManager->GetPreviewStatus(*_pack);
    }
    const std::string cover =
        _pack->CoverIdFor(Content::Data::CoverSize::Medium, Screen::ScreenDevice::Get());
    view->SetCover(cover, config->References.placeHolder, config->References.distantTextureDisplayer);
    view->SetTitle(_pack->Title);
    view->SetArtist(_pack->Artist);
    view->SetNbLessons(config->UnlockedLessonsCount, config->TotalLessonsCount);
    view->SetNbStars(config->UnlockedStarsCount, config->TotalStarsCount);
    // The view may come from another pack with its ring still running, so the preview state is
    // applied even when it is Stopped.
    RefreshPreviewAnimation();
}

void SamplePackDetailsPresenter::AbandonView() {
    // The subscription ends before the view is dropped, so that status changes stop reaching this
    // presenter once it is unbound.
    Unsubscribe();
    if (_view) _view->SetPresenter(nullptr);
    _view = nullptr;
}

// Hiding stops only the animation. The preview and the stored status are left alone, so the ring
// comes back if the header returns while the preview still runs.
void SamplePackDetailsPresenter::HandleVisibilityChange() {
    if (State() == RecyclingState::Visible)
        RefreshPreviewAnimation();
    else if (_view)
        _view->SetPreviewPlaying(false);
}

void SamplePackDetailsPresenter::HandlePreviewClicked() {
    if (!_previewManager || !_pack) return;
    // Asks the manager for the status at the moment of the tap instead of relying on the stored
    // one. While the preview is loading, a tap neither starts it again nor cancels it.
    switch (_previewManager->GetPreviewStatus(*_pack)) {
        case PreviewStatus::Playing:
            _previewManager->StopPreview();
            return;
        case PreviewStatus::Stopped:
            _previewManager->StartPreview(_pack, "sample_pack_details");
            return;
        case PreviewStatus::Loading:
            return;
    }
}

void SamplePackDetailsPresenter::HandlePreviewStatusChange(const Content::Data::SamplePack& pack,
                                                           PreviewStatus status) {
    // The manager reports on every pack, and the ids are compared so that another pack's preview
    // does not animate this header.
    if (!_pack || pack.Id != _pack->Id) return;
    _status = status;
    RefreshPreviewAnimation();
}

void SamplePackDetailsPresenter::RefreshPreviewAnimation() {
    // Loading counts as playing, so the pause icon and the ring appear as soon as a preview is
    // requested.
    if (_view) _view->SetPreviewPlaying(_status != PreviewStatus::Stopped);
}

void SamplePackDetailsViewBehaviour::Awake() {
    if (_parts.previewButton)
        _click = _parts.previewButton->onClick.Scoped([this] {
            if (_presenter) _presenter->HandlePreviewClicked();
        });
    if (Screen::ScreenDevice::IsTablet())
        RectTransform::Of(gameObject()).SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, kTabletWidth);
}

void SamplePackDetailsViewBehaviour::OnDestroy() {
    // The ring's tween loops without end, so it is killed before its target goes away.
    if (_parts.previewAnimationGroup)
        if (auto* ring = _parts.previewAnimationGroup->GetComponent<RectTransform>()) Tweens::Kill(ring);
    _click.Reset();
}

void SamplePackDetailsViewBehaviour::SetCover(
    const std::string& fileId, const Sprite& placeHolder,
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) {
    // Only the video header has a thumbnail, so either image may be missing. Both get the same
    // cover.
    for (engine::ui::Image* image : {_parts.cover, _parts.thumbnail}) {
        if (!image) continue;
        // Without a displayer or a file id nothing can be fetched, so the placeholder is set
        // directly. This also removes a cover left over from an earlier pack.
        if (displayer && !fileId.empty())
            displayer->DisplayOrvixFileTexture(fileId, image, placeHolder, nullptr);
        else
            image->SetSprite(placeHolder);
    }
}

void SamplePackDetailsViewBehaviour::SetTitle(const std::string& title) {
    if (_parts.title) _parts.title->SetText(title);
}

void SamplePackDetailsViewBehaviour::SetArtist(const std::string& artist) {
    std::string text = artist;
    // Removes the bold tags from the name, so "<b>Name</b>" becomes "Name". The search starts over
    // after each removal because the text has shifted, and it also finds a tag that the removal
    // has just joined together. Other tags, and these in capitals, stay.
    for (const std::string tag : {"<b>", "</b>"})
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag))
            text.erase(at, tag.size());
    if (_parts.artist) _parts.artist->SetText(text);
}

void SamplePackDetailsViewBehaviour::SetNbLessons(int nbUnlocked, int totalNumber) {
    if (_parts.completedLessons) _parts.completedLessons->SetText(std::to_string(nbUnlocked));
    if (_parts.totalLessons) _parts.totalLessons->SetText(std::to_string(totalNumber));
}

void SamplePackDetailsViewBehaviour::SetNbStars(int currentNumber, int totalNumber) {
    if (_parts.earnedStars) _parts.earnedStars->SetText(std::to_string(currentNumber));
    if (_parts.totalStars) _parts.totalStars->SetText(std::to_string(totalNumber));
}

void SamplePackDetailsViewBehaviour::SetVideoPlaying(bool playing) {
    if (_presenter) _presenter->HandleVideoPlayingStatusChange(playing);
}

void SamplePackDetailsViewBehaviour::OnVideoBackgroundClicked() {
    // A missing presenter is treated as an error here, while SetVideoPlaying ignores it.
    Precondition::CheckNotNull(
        _presenter,
        "SamplePackDetailsBehaviour has a null presenter. This should not happen when the user "
        "tries to dismiss the video tool tip");
    _presenter->HandleVideoClickedBackground();
}

void SamplePackDetailsViewBehaviour::SetPreviewPlaying(bool playing) {
    if (_parts.previewIcon)
        _parts.previewIcon->SetSprite(engine::render::AppSprite(playing ? "icon_pause" : "icon_play"));
    if (!_parts.previewAnimationGroup) return;
    RectTransform& ring = RectTransform::Of(*_parts.previewAnimationGroup);
    // The ring starts only on the change to playing. Going from Loading to Playing calls this
    // twice with true, and the second call must not restart the pulse or stack another tween on
    // it.
    if (playing && !_playing) {
        _parts.previewAnimationGroup->SetActive(true);
        ring.SetLocalScale({1, 1, 1});
        Tweens::Scale(ring, {1.25f, 1.25f, 1}, 0.6f)->SetLoops(-1, engine::anim::LoopType::Yoyo);
    } else if (!playing) {
        // Runs even if the ring was not playing, so a freshly bound view is sure to end up still
        // and hidden.
        Tweens::Kill(&ring);
        _parts.previewAnimationGroup->SetActive(false);
    }
    _playing = playing;
}

// ---- templates

engine::GameObject* BuildLessonRow(engine::GameObject* parent, bool tablet) {
    engine::GameObject* root = engine::ui::CreateUIObject(tablet ? "LessonRowTablet" : "LessonRow", parent);
    // The tablet row is the phone row grown to the wider list, so its words read as large.
    const float k = tablet ? kTabletScale : 1.0f;
    auto at = [k](float x, float y) { return engine::ui::Vector2{x * k, y * k}; };
    // Scales a font size and rounds to the nearest whole number. On a tablet the factor is about
    // 1.452, so 46 becomes 66.8 and then 67.
    auto pt = [k](float size) { return static_cast<int>(size * k + 0.5f); };
    // The phone row is 1182 by 260 units and the tablet row 1716 by about 377, so the proportions
    // are the same.
    RectTransform::Of(*root).SetSizeDelta({tablet ? kTabletWidth : kPhoneWidth, 260 * k});
    LessonListItemViewBehaviour::Parts parts;
    parts.group = Group(*root);
    engine::GameObject* card = Stretch("Card", root, {0, 0}, {1, 1}, at(0, 12), at(0, -12));
    parts.bounceTarget = &RectTransform::Of(*card);
    auto* background = Picture(*card, "rounded_rect", Card, true);
    parts.launchButton = Clickable(*card, background);

    // The miniature stands above its deck label, clear of it; the label reads as large as the score.
    engine::GameObject* preview = Place("PadPreview", card, {0, 1}, at(120, 160), at(51, -14));
    // The order of creation is the order in which states are applied, so the rows must be the
    // outer loop. Row 1, column 2 is pad 5.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            // Deck order runs along the rows from the top left.
            const float x0 = col / 3.0f, y1 = 1 - row / 4.0f;
            // Vertical anchors count up from the bottom, which is why the top edge starts at 1 and
            // falls by a quarter for each row. Pad 5 spans two thirds to 1 across and 0.5 to 0.75
            // in height.
            engine::GameObject* pad =
                Stretch("Pad", preview, {x0, y1 - 0.25f}, {x0 + 1 / 3.0f, y1}, at(4, 4), at(-4, -4));
            parts.pads.push_back(
                Picture(*pad, "rounded_rect_small", LessonListItemViewBehaviour::InactiveColour));
        }
    engine::GameObject* deck = Place("Deck", card, {0, 0}, at(170, 48), at(26, 8));
    parts.deckLabel = Label(*deck, pt(38), Lilac, TextAnchor::MiddleCenter, true);

    engine::GameObject* title = Stretch("Title", card, {0, 0.5f}, {1, 1}, at(230, 0), at(-260, -20));
    parts.title = Label(*title, pt(46), engine::ui::Color::white(), TextAnchor::MiddleLeft, true);
    engine::GameObject* score = Stretch("BestScore", card, {0, 0}, {1, 0.5f}, at(230, 20), at(-260, 0));
    parts.bestScore = Label(*score, pt(40), Lilac, TextAnchor::MiddleLeft);
    for (int i = 0; i < 3; ++i) {
        // The stars stand 64 units apart and are 56 wide, which leaves 8 between them: they start
        // at 400, 464 and 528 before scaling.
        engine::GameObject* star = Place("Star", card, {0, 0.25f}, at(56, 56), at(400.0f + 64.0f * i, 0));
        parts.stars[i] = Picture(*star, "icon_star", Dim);
    }
    engine::GameObject* action = Place("Action", card, {1, 0.5f}, at(150, 150), at(-40, 0));
    Picture(*action, "circle", Accent);
    // The three icons lie on top of each other in the same circle. They are all active at first,
    // and SetLessonState leaves one of them showing.
    auto icon = [&](const char* name, const char* sprite) {
        engine::GameObject* object = Stretch(name, action, {0, 0}, {1, 1}, at(40, 40), at(-40, -40));
        Picture(*object, sprite, engine::ui::Color::white());
        return object;
    };
    parts.playIcon = icon("Play", "icon_play");
    parts.retryIcon = icon("Retry", "icon_retry");
    parts.lockIcon = icon("Lock", "icon_lock");
    // Locked, the row still answers a tap, to say why it does not start.
    engine::GameObject* locked = Stretch("LockedTap", card, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The button covers the whole card, and its picture is fully transparent so that the row
    // beneath stays visible. It is made last to lie above the card's other content, and it is off
    // until the lesson is locked.
    parts.lockedButton = Clickable(*locked, Picture(*locked, "", engine::ui::Color{0, 0, 0, 0}, true));
    locked->SetActive(false);
    // The parts are moved into the view, so every widget has to be recorded before this point. The
    // local struct is not used afterwards.
    root->AddComponent<LessonListItemViewBehaviour>(std::move(parts));
    return root;
}

engine::GameObject* BuildPackHeader(engine::GameObject* parent, bool video, bool tablet) {
    engine::GameObject* root = engine::ui::CreateUIObject(video ? "PackHeaderVideo" : "PackHeader", parent);
    // The frame takes the clip's 16:9 shape inside its 12-unit border, so the picture fills it
    // without bars at its sides.
    const float width = tablet ? kTabletWidth : kPhoneWidth;
    // The tablet header is the phone's grown to the wider list, so its words read as large.
    const float k = tablet ? kTabletScale : 1.0f;
    auto at = [k](float x, float y) { return engine::ui::Vector2{x * k, y * k}; };
    auto pt = [k](float size) { return static_cast<int>(size * k + 0.5f); };
    // On a phone the picture is 1182 less 24, so 1158 wide and 651.4 high, and the two borders
    // make the frame 675.4 high. Without a video the height is 0, and the details take the whole
    // header.
    const float videoHeight = video ? (width - 2 * kVideoBorder) * 9.0f / 16.0f + 2 * kVideoBorder : 0.0f;
    RectTransform::Of(*root).SetSizeDelta({width, 560 * k + videoHeight});
    SamplePackDetailsViewBehaviour::Parts parts;
    VideoPlayerBehaviour::Parts videoParts;
    engine::GameObject* videoFrame = nullptr;
    if (video) {
        // The frame hangs from the top edge and reaches down by the video's height. The details
        // below use the same height as their top offset, so the two never overlap.
        engine::GameObject* frame = Stretch("Video", root, {0, 1}, {1, 1}, {0, -videoHeight}, {0, 0});
        videoParts.backgroundButton =
            Clickable(*frame, Picture(*frame, "rounded_rect", engine::ui::Color::black(), true));
        const engine::ui::Vector2 inset{kVideoBorder, kVideoBorder};
        videoParts.video = Picture(*Stretch("Picture", frame, {0, 0}, {1, 1}, inset, -inset), "",
                                   engine::ui::Color::white());
        videoParts.video->SetPreserveAspect(true);
        // The thumbnail is made after the picture and at the same size, so it covers the clip
        // until Play switches it off.
        engine::GameObject* still = Stretch("Thumbnail", frame, {0, 0}, {1, 1}, inset, -inset);
        parts.thumbnail = Picture(*still, "", engine::ui::Color::white());
        parts.thumbnail->SetPreserveAspect(true);
        // Both views share this image: the header's view puts the cover into it, and the player
        // shows and hides it.
        videoParts.thumbnail = parts.thumbnail;
        engine::GameObject* play = Place("Play", frame, {0.5f, 0.5f}, at(200, 200));
        RectTransform::Of(*play).SetPivot({0.5f, 0.5f});
        videoParts.playButtonGroup = Group(*play);
        videoParts.playButton = Clickable(*play, Picture(*play, "circle", Alpha(Accent, 0.85f), true));
        // The insets are 60 on the left and 50 on the right, so the icon sits 5 units to the right
        // of the circle's centre before scaling.
        Picture(*Stretch("Icon", play, {0, 0}, {1, 1}, at(60, 60), at(-50, -60)), "icon_play",
                engine::ui::Color::white());
        videoFrame = frame;
    }
    // Fills what the video leaves free, with a margin of 20 scaled units above and below.
    engine::GameObject* details =
        Stretch("Details", root, {0, 0}, {1, 1}, at(0, 20), {0, -videoHeight - 20 * k});
    Picture(*details, "rounded_rect", Card);
    engine::GameObject* cover = Place("Cover", details, {0, 0.5f}, at(440, 440), at(30, 0));
    parts.cover = Picture(*cover, "", engine::ui::Color::white());
    engine::GameObject* title = Stretch("Title", details, {0, 0.72f}, {1, 0.95f}, at(500, 0), at(-30, 0));
    parts.title = Label(*title, pt(60), engine::ui::Color::white(), TextAnchor::MiddleLeft, true);
    engine::GameObject* artist = Stretch("Artist", details, {0, 0.55f}, {1, 0.72f}, at(500, 0), at(-30, 0));
    parts.artist = Label(*artist, pt(40), Lilac, TextAnchor::MiddleLeft);

    // Builds one line of icon, value, slash and total, and hands the two labels back through the
    // references. Each line is 0.16 of the details high, so lessons take 0.33 to 0.49 and stars
    // 0.12 to 0.28.
    auto counter = [&](const char* name, float y0, const char* sprite, engine::ui::Text*& value,
                       engine::ui::Text*& total) {
        engine::GameObject* line = Stretch(name, details, {0, y0}, {1, y0 + 0.16f}, at(500, 0), at(-200, 0));
        Picture(*Place("Icon", line, {0, 0.5f}, at(52, 52)), sprite, Gold);
        value = Label(*Stretch("Value", line, {0, 0}, {0.3f, 1}, at(70, 0), {0, 0}), pt(44),
                      engine::ui::Color::white(), TextAnchor::MiddleRight, true);
        Label(*Stretch("Slash", line, {0.3f, 0}, {0.42f, 1}), pt(44), Lilac)->SetText("/");
        total = Label(*Stretch("Total", line, {0.42f, 0}, {1, 1}), pt(44), Lilac, TextAnchor::MiddleLeft);
    };
    counter("Lessons", 0.33f, "icon_check", parts.completedLessons, parts.totalLessons);
    counter("Stars", 0.12f, "icon_star", parts.earnedStars, parts.totalStars);

    engine::GameObject* previewButton = Place("Preview", details, {1, 0}, at(140, 140), at(-30, 30));
    // The negative inset makes the ring 10 units larger than the button on each side, so it shows
    // around the disc.
    engine::GameObject* ring = Stretch("Playing", previewButton, {0, 0}, {1, 1}, at(-10, -10), at(10, 10));
    Picture(*ring, "ring", Alpha(Accent, 0.6f));
    ring->SetActive(false);
    parts.previewAnimationGroup = ring;
    auto* disc = Picture(*previewButton, "circle", Accent, true);
    parts.previewButton = Clickable(*previewButton, disc);
    engine::GameObject* icon = Stretch("Icon", previewButton, {0, 0}, {1, 1}, at(38, 38), at(-38, -38));
    parts.previewIcon = Picture(*icon, "icon_play", engine::ui::Color::white());
    auto* header = root->AddComponent<SamplePackDetailsViewBehaviour>(parts);
    if (videoFrame) {
        // The player is given its own copy of the parts, so the header must exist and be entered
        // here before the player is added. Otherwise it could not report playback or background
        // clicks.
        videoParts.header = header;
        // Only the default pack has the video header.
        videoFrame->AddComponent<VideoPlayerBehaviour>(videoParts, VideoPlayerBehaviour::ClipPath("Devevuz"));
    }
    return root;
}

}  // namespace StompwellScripts::Lessons
