/*
 * Shows hints by placing a copy of a control, with a speech bubble beside it, on an overlay above
 * a darkened screen. DisplayTutorial makes both objects and records them as a shown tip, and
 * LateUpdate keeps each copy over its original. A click on the copy answers the callback with true
 * and may pass the click on to the original; a tap on the dark background answers with false. Both
 * ways end in ClearDatas, which destroys the temporary objects and hides the overlay.
 */
#include "lessons/guidance/TutorialDisplayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Tutorial {

using namespace engine::ui;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("TutorialDisplayer");
const Color kBubble{1, 1, 1, 1};
const Color kBubbleText{0.10f, 0.10f, 0.14f, 1};
}  // namespace

// ----- Tooltip

void ToolTipBehaviour::Awake() {
    Precondition::CheckNotNull(_text.Get());
    Precondition::CheckNotNull(_arrow.Get());
}

void ToolTipBehaviour::SetText(const std::string& text) {
    if (Text* t = _text.Get()) t->SetText(text);
}

void ToolTipBehaviour::DisplayArrow(bool display) {
    if (RectTransform* a = _arrow.Get()) a->gameObject().SetActive(display);
}

// The pivot is the point of the bubble that faces the control. TopLeft gives {0, 0}, the bubble's
// lower left corner, so the bubble stands above the control and runs to the right from its middle.
Vector2 ToolTipBehaviour::GetPivotFromAlignment(TutorialTipAlignment alignment) {
    switch (alignment) {
        case TutorialTipAlignment::TopLeft:
            return {0, 0};
        case TutorialTipAlignment::TopRight:
            return {1, 0};
        case TutorialTipAlignment::TopMiddle:
            return {0.5f, 0};
        case TutorialTipAlignment::BottomLeft:
            return {0, 1};
        case TutorialTipAlignment::BottomRight:
            return {1, 1};
        case TutorialTipAlignment::RightTop:
            return {0, 0.5f};
        case TutorialTipAlignment::BottomMiddle:
            return {0.5f, 1};
    }
    // PlaceToolTip asks for the pivot before its own switch, so a value outside the enum throws
    // here before a position is set.
    throw engine::ArgumentException("unknown Alignment" + ToString(alignment), "alignment");
}

void ToolTipBehaviour::PlaceToolTip(RectTransform& copy, TutorialTipAlignment alignment, bool displayArrow,
                                    float distanceFromButton, float arrowOffset) {
    RectTransform& rect = RectTransform::Of(gameObject());
    // As a child of the copy, the bubble has its anchors measured on the copy's box.
    rect.SetParent(&copy, false);
    rect.SetLocalScale({1, 1, 1});
    rect.SetPivot(GetPivotFromAlignment(alignment));
    const Vector2 size = copy.size();
    const float w = size.x, h = size.y, d = distanceFromButton * _scale;
    // A height of h from the control's far edge puts the bubble d from its near edge, as the
    // distance means; from the middle it would float half the control's height further away.
    switch (alignment) {
        case TutorialTipAlignment::TopLeft:
        case TutorialTipAlignment::TopRight:
        case TutorialTipAlignment::TopMiddle:
            rect.SetAnchors({0.5f, 0}, {0.5f, 0});
            // With a control 200 high, a distance of 30 and a scale of 1.5, the bubble's lower
            // edge lies 200 + 45 = 245 above the control's lower edge, which is 45 above its top.
            rect.SetAnchoredPosition({0, h + d});
            break;
        case TutorialTipAlignment::BottomLeft:
        case TutorialTipAlignment::BottomRight:
        case TutorialTipAlignment::BottomMiddle:
            rect.SetAnchors({0.5f, 1}, {0.5f, 1});
            rect.SetAnchoredPosition({0, -(h + d)});
            break;
        case TutorialTipAlignment::RightTop:
            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            // Measured from the control's middle, and the distance argument plays no part. At
            // scale 1 a control 200 wide puts the bubble's left edge at 290, which is 190 beyond
            // the control's right edge.
            rect.SetAnchoredPosition({w + 90 * _scale, -25 * _scale});
            break;
    }
    DisplayArrow(displayArrow);
    // The arrow must be placed before KeepOnScreen, which corrects the arrow's position; the other
    // way round, this call would overwrite the correction.
    PlaceArrowTip(alignment, arrowOffset * _scale);
    KeepOnScreen();
}

// Slides the bubble sideways when it comes too near the left or right edge; its height on the
// screen is not adjusted.
void ToolTipBehaviour::KeepOnScreen() {
    RectTransform& rect = RectTransform::Of(gameObject());
    // The topmost ancestor's rectangle is taken as the screen.
    const RectTransform* screen = &rect;
    while (screen->parent()) screen = screen->parent();
    const Rect room = screen->worldRect(), tip = rect.worldRect();
    const float margin = 0.02f * room.width;
    // A bubble that cannot fit between the margins stays where it is. In a room 1000 wide the
    // margin is 20, so one wider than 960 is left alone. The test for zero width also protects the
    // division below.
    if (tip.width <= 0 || rect.size().x <= 0 || tip.width > room.width - 2 * margin) return;
    float shift = 0;  // in world units
    if (tip.xMin() < room.xMin() + margin) shift = room.xMin() + margin - tip.xMin();
    // The bubble fits between the margins at this point, so at most one of the two tests can hold
    // and neither shift overwrites the other.
    if (tip.xMax() > room.xMax() - margin) shift = room.xMax() - margin - tip.xMax();
    if (shift == 0) return;
    // Turns the world shift into the bubble's own units: a bubble 980 units wide that measures 490
    // in the world needs 40 units for a shift of 20.
    const float local = shift * rect.size().x / tip.width;
    rect.SetAnchoredPosition(rect.anchoredPosition() + Vector2{local, 0});
    if (RectTransform* arrow = _arrow.Get()) {
        const Vector3 at = arrow->localPosition();
        // The arrow is a child of the bubble and would move with it; the opposite step keeps it
        // pointing at the control.
        arrow->SetLocalPosition({at.x - local, at.y, at.z});
    }
}

void ToolTipBehaviour::PlaceArrowTip(TutorialTipAlignment alignment, float offset) {
    RectTransform* arrow = _arrow.Get();
    if (!arrow) return;
    auto anchor = [arrow](Vector2 point) { arrow->SetAnchors(point, point); };
    // The offset argument arrives already scaled by PlaceToolTip, while these two constants are
    // scaled here.
    const float left = LeftOffset * _scale, right = RightOffset * _scale;
    switch (alignment) {
        case TutorialTipAlignment::TopLeft:
            anchor({0, 0});
            arrow->SetLocalPosition({offset + left, 0, 0});
            return;
        case TutorialTipAlignment::TopRight:
            anchor({1, 0});
            arrow->SetLocalPosition({offset + right, 0, 0});
            return;
        case TutorialTipAlignment::TopMiddle:
            anchor({0.5f, 0});
            arrow->SetLocalPosition({0, 0, 0});
            return;
        case TutorialTipAlignment::BottomLeft:
            anchor({0, 1});
            arrow->SetLocalPosition({offset + left, 0, 0});
            return;
        case TutorialTipAlignment::BottomRight:
            anchor({1, 1});
            arrow->SetLocalPosition({offset + right, 0, 0});
            return;
        case TutorialTipAlignment::RightTop:
            // The anchor sits a tenth of the height above the bubble's middle. For the template's
            // height of 250 that is 25 units, which makes up for the 25 by which PlaceToolTip
            // lowers the bubble, so the arrow is level with the control's middle.
            anchor({0, 0.6f});
            arrow->SetAnchoredPosition({0, 0});
            return;
        case TutorialTipAlignment::BottomMiddle:
            anchor({0.5f, 1});
            arrow->SetLocalPosition({0, 0, 0});
            return;
    }
}

engine::Component* ToolTipBehaviour::CloneOnto(engine::GameObject& target) const {
    auto* copy = target.AddComponent<ToolTipBehaviour>();
    // These references still point into the template; RemapReferences exchanges them for the
    // copy's own children. Without that step, SetText on a copy would write into the template's
    // label.
    copy->_text = _text;
    copy->_arrow = _arrow;
    copy->_scale = _scale;
    return copy;
}

void ToolTipBehaviour::RemapReferences(const CloneMap& map) {
    _text = Remapped(map, _text.Get());
    _arrow = Remapped(map, _arrow.Get());
}

ToolTipBehaviour* ToolTipBehaviour::Build(engine::GameObject* parent, float scale) {
    const float k = scale;
    engine::GameObject* root = CreateUIObject("ToolTip", parent);
    // The template stays inactive; DisplayTutorial activates each copy it makes.
    root->SetActive(false);
    RectTransform& rect = RectTransform::Of(*root);
    rect.SetSizeDelta({980 * k, 250 * k});

    // The arrow first, so that the bubble covers its inner half.
    engine::GameObject* arrowObject = CreateUIObject("Arrow", root);
    RectTransform& arrow = RectTransform::Of(*arrowObject);
    arrow.SetSizeDelta({64 * k, 64 * k});
    // Turned by 45 degrees, the square shows a corner as the arrow's tip. With sides of 64 its
    // diagonal is about 90, so roughly 45 units stick out when it is centred on the bubble's edge.
    arrow.SetLocalRotation(45);
    auto* arrowImage = arrowObject->AddComponent<Image>();
    arrowImage->SetColor(kBubble);
    arrowImage->SetRaycastTarget(false);

    engine::GameObject* bubble = CreateUIObject("Bubble", root);
    RectTransform& bubbleRect = RectTransform::Of(*bubble);
    bubbleRect.SetAnchors({0, 0}, {1, 1});
    bubbleRect.SetSizeDelta({0, 0});
    auto* background = bubble->AddComponent<Image>();
    background->SetSprite(engine::render::AppSprite("rounded_rect"));
    background->SetType(Image::Type::Sliced);
    background->SetColor(kBubble);
    // No part of the bubble takes taps, so a tap on the hint reaches whatever lies under it.
    background->SetRaycastTarget(false);

    engine::GameObject* label = CreateUIObject("Text", bubble);
    RectTransform& labelRect = RectTransform::Of(*label);
    labelRect.SetAnchors({0, 0}, {1, 1});
    // The padding leaves the text 900 by 210 inside a bubble of 980 by 250 at scale 1.
    labelRect.SetOffsetMin({40 * k, 20 * k});
    labelRect.SetOffsetMax({-40 * k, -20 * k});
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(static_cast<int>(50 * k + 0.5f));
    text->SetFontStyle(FontStyle::Bold);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(kBubbleText);
    text->SetRaycastTarget(false);

    auto* toolTip = root->AddComponent<ToolTipBehaviour>();
    toolTip->Wire(text, &arrow);
    // PlaceToolTip multiplies its distances by this scale, so it must match the one the parts were
    // built with; CloneOnto hands it on to the copies.
    toolTip->_scale = scale;
    return toolTip;
}

// ----- Displayer

namespace {

// The copy keeps the control's size as well as its place: anchors that stretched it over its
// own parent would stretch it over the whole overlay.
void KeepSize(RectTransform& copy, const RectTransform& original) {
    // Read first and written back last, because changing the anchors and the size can move the
    // rectangle. With both anchors at one point, the size delta is the size itself.
    const Vector2 at = copy.position();
    copy.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    copy.SetSizeDelta(original.size());
    copy.SetPosition(at);
}

}  // namespace

void TutorialDisplayerBehaviour::Initialize() {
    _featureDiscoveryManager = _featureDiscoveryProvider ? _featureDiscoveryProvider() : nullptr;
    Precondition::CheckNotNull(_featureDiscoveryManager);
    // Set only after the check has passed. From then on DisplayTutorial skips this method, so the
    // background is subscribed once and a tap does not close the hints twice.
    _initialized = true;
    if (_parts.bgButton) _parts.bgButton->onClick.Subscribe([this] { ClearDatas(); });
}

void TutorialDisplayerBehaviour::DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick,
                                                 bool dismissable, Callback callback) {
    if (!_initialized) Initialize();
    for (const ShownTip& shown : _currentlyDisplayedTip) {
        // Two requests without a feature also compare equal, so only one such hint can be shown at
        // a time. The callback of an ignored request is not called.
        if (shown.data.featureEnum == config.Feature) {
            kLog.Warning("a hint for " +
                         (config.Feature ? Lessons::ToString(*config.Feature) : std::string("no feature")) +
                         " is already on screen; the request is ignored");
            return;
        }
    }
    // Checked before anything is created, so a request for a vanished control leaves no objects
    // behind.
    Button* original = config.ButtonToHighlight.Get();
    if (!original) {
        kLog.Warning("the control to highlight for \"" + config.LocalizeKey + "\" is gone; no hint is shown");
        return;
    }
    ToolTipBehaviour* toolTipTemplate = _parts.toolTip;
    engine::GameObject* toolTipObject = Instantiate(toolTipTemplate->gameObject(), _parts.container, false);
    toolTipObject->SetActive(true);
    auto* toolTip = toolTipObject->GetComponent<ToolTipBehaviour>();
    toolTip->SetText(i18n::LocalizationManager::GetLocalizedValue(config.LocalizeKey));

    engine::GameObject* copyObject = Instantiate(original->gameObject(), _parts.container, true);
    // Must come before PlaceToolTip, which works out the bubble's position from the copy's size.
    KeepSize(RectTransform::Of(*copyObject), RectTransform::Of(original->gameObject()));
    copyObject->SetActive(true);
    toolTip->PlaceToolTip(RectTransform::Of(*copyObject), config.Alignment, true, config.tipOffset,
                          config.arrowHorizontalOffset);
    // The background is shared, so the latest request decides whether a tap beside the controls
    // closes all the hints on screen.
    if (_parts.bgButton) _parts.bgButton->SetInteractable(dismissable);

    // The copy keeps the control's look and none of its behaviour.
    if (auto* copiedButton = copyObject->GetComponent<Button>()) engine::GameObject::Destroy(copiedButton);
    auto* fresh = copyObject->AddComponent<Button>();
    if (auto* graphic = copyObject->GetComponent<Graphic>()) fresh->SetTargetGraphic(graphic);

    _temporaryElements.emplace_back(toolTipObject);
    _temporaryElements.emplace_back(copyObject);

    // The alignment and offsets are kept with the tip because Follow needs them to place the
    // bubble again when the control moves.
    ShownTip shown{
        CurrentlyDisplayedTipData(original, callBaseButtonClick, std::move(callback), config.Feature),
        fresh,
        toolTip,
        config.Alignment,
        config.tipOffset,
        config.arrowHorizontalOffset};
    // The handler finds its tip by the copy's address, not by a position in the list, which would
    // change as tips are removed.
    const Button* key = fresh;
    fresh->onClick.Subscribe([this, key] { WhenTutoClicked(key); });

    SetOverlayVisible(true);
    _currentlyDisplayedTip.push_back(std::move(shown));
}

void TutorialDisplayerBehaviour::LateUpdate() {
    for (const ShownTip& shown : _currentlyDisplayedTip) Follow(shown);
}

void TutorialDisplayerBehaviour::Follow(const ShownTip& shown) {
    Button* original = shown.data.originalButton.Get();
    Button* copy = shown.copy.Get();
    ToolTipBehaviour* toolTip = shown.toolTip.Get();
    // If one of the three is gone the rest stay where they are; a later click on the copy still
    // closes the hint.
    if (!original || !copy || !toolTip) return;
    const RectTransform& from = RectTransform::Of(original->gameObject());
    RectTransform& to = RectTransform::Of(copy->gameObject());
    // A tolerance, so that rounding through two parents does not place the hint every frame.
    auto same = [](Vector2 a, Vector2 b) {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
    };
    const Vector2 at = from.position();
    // A control at 100.004 counts as unmoved against a copy at 100, while one at 100.02 is
    // followed. Size is compared too, as a control can grow without its position changing.
    if (same(to.position(), at) && same(to.size(), from.size())) return;
    to.SetSizeDelta(from.size());
    to.SetPosition(at);
    // The bubble's offset depends on the control's height, so a new size needs a new placement.
    // Bubble and arrow both start again from their plain positions, so the shifts made by
    // KeepOnScreen do not add up.
    toolTip->PlaceToolTip(to, shown.alignment, true, shown.tipOffset, shown.arrowOffset);
}

void TutorialDisplayerBehaviour::WhenTutoClicked(const Button* copy) {
    auto it = std::find_if(_currentlyDisplayedTip.begin(), _currentlyDisplayedTip.end(),
                           [copy](const ShownTip& t) { return t.copy.Get() == copy; });
    if (it == _currentlyDisplayedTip.end()) return;
    // Copied out because erasing ends the iterator's life. The tip leaves the list before the
    // callbacks run, so that ClearDatas does not answer it a second time with false.
    CurrentlyDisplayedTipData data = it->data;
    _currentlyDisplayedTip.erase(it);
    if (data.featureEnum) _featureDiscoveryManager->MarkFeatureAsDiscovered(*data.featureEnum);
    if (data.callback) data.callback(true);
    if (data.useBaseButtonClick) {
        // The original is held weakly and may have gone during the hint or in the callback just
        // called, so it is looked up only now.
        if (Button* original = data.originalButton.Get())
            original->onClick.Raise();
        else
            kLog.Warning("the highlighted control went while its hint was shown; its click is dropped");
    }
    // Destroys this hint's objects, and closes any other hints still in the list as dismissed.
    ClearDatas();
}

void TutorialDisplayerBehaviour::ClearDatas() {
    // A callback may ask for a new hint: close the current ones first.
    std::vector<ShownTip> closing = std::move(_currentlyDisplayedTip);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before anyone
    // reads or fills it again.
    _currentlyDisplayedTip.clear();
    std::vector<engine::WeakRef<engine::GameObject>> elements = std::move(_temporaryElements);
    _temporaryElements.clear();
    for (engine::WeakRef<engine::GameObject>& element : elements)
        if (engine::GameObject* o = element.Get()) engine::GameObject::Destroy(o);
    // The list was emptied above, so this hides the overlay. It has to happen before the
    // callbacks, since a new hint requested there makes the overlay visible again.
    SetOverlayVisible(!_currentlyDisplayedTip.empty());
    for (ShownTip& tip : closing) {
        // A dismissed hint counts as discovered too, but here the callback runs before the feature
        // is marked; in WhenTutoClicked the marking comes first.
        if (tip.data.callback) tip.data.callback(false);
        if (tip.data.featureEnum && _featureDiscoveryManager)
            _featureDiscoveryManager->MarkFeatureAsDiscovered(*tip.data.featureEnum);
    }
}

void TutorialDisplayerBehaviour::SetOverlayVisible(bool visible) {
    CanvasGroup* group = _parts.canvasGroup;
    if (!group) return;
    // All three settings change together: with the alpha alone at zero, an invisible overlay would
    // still catch the taps meant for the screen below.
    group->interactable = visible;
    group->blocksRaycasts = visible;
    group->SetAlpha(visible ? 1.0f : 0.0f);
}

bool TutorialDisplayerBehaviour::overlayShown() const {
    // Without a canvas group the overlay counts as not shown.
    return _parts.canvasGroup && _parts.canvasGroup->alpha() > 0 && _parts.canvasGroup->blocksRaycasts;
}

Button* TutorialDisplayerBehaviour::highlightedCopy(std::size_t index) const {
    // Gives null for an index past the last tip and for a copy that no longer exists.
    return index < _currentlyDisplayedTip.size() ? _currentlyDisplayedTip[index].copy.Get() : nullptr;
}

ToolTipBehaviour* TutorialDisplayerBehaviour::toolTipOf(std::size_t index) const {
    return index < _currentlyDisplayedTip.size() ? _currentlyDisplayedTip[index].toolTip.Get() : nullptr;
}

TutorialDisplayerBehaviour* TutorialDisplayerBehaviour::Build(engine::GameObject* parent,
                                                              FeatureDiscoveryProvider featureDiscovery,
                                                              int sortingOrder) {
    engine::GameObject* root = CreateUIObject("TutorialDisplayer", parent);
    RectTransform& rootRect = RectTransform::Of(*root);
    rootRect.SetAnchors({0, 0}, {1, 1});
    rootRect.SetSizeDelta({0, 0});
    auto* canvas = root->AddComponent<Canvas>();
    // The overlay sorts by its own order instead of its parent's, so the caller decides what it
    // covers.
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution(Screen::ScreenDevice::IsTablet()
                                       ? Screen::TabletUtils::CanvasResolutionReference
                                       : Vector2{1242, 2208});
    auto* group = root->AddComponent<CanvasGroup>();

    engine::GameObject* dark = CreateUIObject("Background", root);
    RectTransform& darkRect = RectTransform::Of(*dark);
    darkRect.SetAnchors({0, 0}, {1, 1});
    darkRect.SetSizeDelta({0, 0});
    auto* darkImage = dark->AddComponent<Image>();
    darkImage->SetColor({0, 0, 0, 0.72f});
    auto* bgButton = dark->AddComponent<Button>();
    bgButton->SetTargetGraphic(darkImage);

    // Created after the dark background, so the copies placed in it are drawn above the darkness
    // and get their taps first.
    engine::GameObject* container = CreateUIObject("Container", root);
    RectTransform& containerRect = RectTransform::Of(*container);
    containerRect.SetAnchors({0, 0}, {1, 1});
    containerRect.SetSizeDelta({0, 0});

    // The 4:3 canvas is twice the phone's width, so upright the hints grow by half to read as large
    // as on a phone; on its side the canvas is already drawn large.
    const bool upright = Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape();
    Parts parts;
    // The template hangs beside the container, which holds only the copies made for shown hints.
    parts.toolTip = ToolTipBehaviour::Build(root, upright ? 1.5f : 1.0f);
    parts.canvasGroup = group;
    parts.container = container;
    parts.bgButton = bgButton;
    auto* displayer = root->AddComponent<TutorialDisplayerBehaviour>(parts, std::move(featureDiscovery));
    // Starts hidden and lets taps through until DisplayTutorial shows the first hint.
    displayer->SetOverlayVisible(false);
    return displayer;
}

}  // namespace StompwellScripts::Tutorial
