/*
 * Builds the store's rating card from UI objects and reports the user's choice once. Show creates
 * the canvas and wires the buttons: a star goes to Rate, which stores the count and enables
 * Submit, while Submit and "Not now" go to Close, which removes the card and then calls the
 * callback. Hide removes the card without calling back. The button handlers hold a pointer to the
 * ReviewCard, so it must outlive the card on screen.
 */
#include "platform/sdk/ReviewCard.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Build.h"
#include "platform/android/DeviceFacts.h"

namespace platform::sdk {

using namespace engine::ui;

namespace {

struct Texts {
    const char* title;
    const char* subtitle;
    const char* submit;
    const char* notNow;
};

// The store speaks the system's language, not the app's.
const Texts& TextsForSystem() {
    static const Texts english{"Rate this app", "Tell others what you think", "Submit", "Not now"};
    static const Texts french{"Noter cette application", "Dites aux autres ce que vous en pensez", "Envoyer",
                              "Plus tard"};
    // Looked up at each Show, so a changed system language takes effect with the next card. Any
    // language but "fr" gets English.
    return android::DeviceFacts::LocaleLanguage() == "fr" ? french : english;
}

constexpr const char* kAppName = "Orvix Pads";
const Color kInk{0.13f, 0.13f, 0.13f, 1};
const Color kGrey{0.37f, 0.39f, 0.41f, 1};
const Color kGreen{0.0f, 0.53f, 0.37f, 1};
const Color kStarOff{0.78f, 0.79f, 0.8f, 1};
const Color kStarOn{0.0f, 0.53f, 0.37f, 1};

// With equal anchors the offsets are the box's corners measured from that point; with anchors
// apart they are insets from the parent's edges. Anchors {0, 1} to {1, 1} with x offsets 240 and
// -60 on the 1080-wide card give a strip 780 wide.
RectTransform& Place(engine::GameObject* parent, const std::string& name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
    return RectTransform::Of(*kit::Stretch(name, parent, anchorMin, anchorMax, offsetMin, offsetMax));
}

// Only Bold is told apart; any other style is drawn as regular text.
void Label(RectTransform& rect, const std::string& value, int size, FontStyle style, Color color,
           TextAnchor alignment = TextAnchor::MiddleLeft) {
    kit::Label(rect.gameObject(), size, color, alignment, style == FontStyle::Bold)->SetText(value);
}

// A text button along the card's bottom edge, `right` units in from the card's right side.
Button* TextButton(engine::GameObject* card, const std::string& name, const std::string& label, float right,
                   float width) {
    // Anchored at the bottom right corner, hence the negative x. Submit (40, 300) spans -340 to
    // -40 and "Not now" (360, 360) spans -720 to -360, which leaves 20 units between them.
    RectTransform& rect = Place(card, name, {1, 0}, {1, 0}, {-right - width, 40}, {-right, 160});
    Image* image = rect.gameObject().AddComponent<Image>();
    image->SetColor({1, 1, 1, 0});  // the label is the button, as in the store's card
    Button* button = rect.gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    Label(Place(&rect.gameObject(), "Label", {0, 0}, {1, 1}), label, 48, FontStyle::Bold, kGreen,
          TextAnchor::MiddleCenter);
    return button;
}

// Submit waits for a star, greyed as the store greys it.
void SetWaiting(Button* submit, bool waiting) {
    submit->SetInteractable(!waiting);
    // Found by the name TextButton gives its child; under another name the text would keep its
    // colour.
    if (engine::GameObject* label = submit->gameObject().Find("Label"))
        label->GetComponent<Text>()->SetColor(waiting ? kStarOff : kGreen);
}

}  // namespace

// Null for an index out of range and when no card is shown. The range is tested before the cast,
// which would turn -1 into a huge index.
Button* ReviewCard::star(int index) const {
    if (index < 0 || index >= 5) return nullptr;
    return stars_buttons_[static_cast<std::size_t>(index)].Get();
}

void ReviewCard::Show(std::function<void(int)> onClose) {
    // Must precede the assignment of onClose_, which Hide clears. A card replaced here never calls
    // its own callback.
    Hide();
    onClose_ = std::move(onClose);
    stars_ = 0;
    // 1242 units wide at any window, at least 1656 high (4:3): the card fits both.
    engine::GameObject* root = CreateOverlayCanvas("StoreReviewCard", nullptr, kSortingOrder, {1242, 2208});
    // Skipped when no engine is current, as there are then no scenes to survive.
    if (engine::Engine::HasCurrent()) engine::Engine::Current().scenes().DontDestroyOnLoad(*root);
    // The backdrop takes every tap: the app waits under the card.
    Place(root, "Backdrop", {0, 0}, {1, 1}).gameObject().AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    // The card is 1080 by 800 around the centre. Its contents hang from the top edge, so their y
    // offsets are negative; the stars end 600 below the top and the buttons begin at 640.
    RectTransform& card = Place(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {-540, -400}, {540, 400});
    engine::render::AddAppImage(card.gameObject(), "rounded_rect_small", Color::white(), true);
    engine::GameObject* c = &card.gameObject();

    RectTransform& icon = Place(c, "AppIcon", {0, 1}, {0, 1}, {60, -220}, {200, -80});
    engine::render::AddAppImage(icon.gameObject(), "rounded_rect_small", {0.45f, 0.36f, 1.0f, 1}, false);
    Label(Place(c, "AppName", {0, 1}, {1, 1}, {240, -160}, {-60, -80}), kAppName, 52, FontStyle::Bold, kInk);
    Label(Place(c, "Store", {0, 1}, {1, 1}, {240, -220}, {-60, -160}), "Orvix Store", 38, FontStyle::Normal,
          kGrey);
    const Texts& texts = TextsForSystem();
    Label(Place(c, "Title", {0, 1}, {1, 1}, {60, -330}, {-60, -250}), texts.title, 54, FontStyle::Bold, kInk);
    Label(Place(c, "Subtitle", {0, 1}, {1, 1}, {60, -400}, {-60, -330}), texts.subtitle, 40,
          FontStyle::Normal, kGrey);

    for (int i = 0; i < 5; ++i) {
        // Left edges at 110, 290, 470, 650 and 830. Each star is 140 wide, so the last ends at 970
        // and leaves the same 110 margin on the right.
        const float left = 110 + static_cast<float>(i) * 180;
        RectTransform& rect =
            Place(c, "Star" + std::to_string(i + 1), {0, 1}, {0, 1}, {left, -600}, {left + 140, -460});
        Image* image = engine::render::AddAppImage(rect.gameObject(), "icon_star", kStarOff, true);
        Button* button = rect.gameObject().AddComponent<Button>();
        button->SetTargetGraphic(image);
        // Captures i by value, since each handler needs its own star number after the loop ends.
        button->onClick.Subscribe([this, i] { Rate(i + 1); });
        stars_buttons_[static_cast<std::size_t>(i)] = button;
    }

    Button* submit = TextButton(c, "Submit", texts.submit, 40, 300);
    SetWaiting(submit, true);
    // Reads stars_ at the tap, not now, so the latest rating counts.
    submit->onClick.Subscribe([this] { Close(stars_); });
    submit_ = submit;
    Button* notNow = TextButton(c, "NotNow", texts.notNow, 360, 360);
    notNow->onClick.Subscribe([this] { Close(0); });
    notNow_ = notNow;
    root_ = root;
}

// Repaints all five stars, so the rating can also go down: after 5, a tap on the third leaves
// three lit and two grey. Submit stays enabled from the first tap on.
void ReviewCard::Rate(int stars) {
    stars_ = stars;
    for (int i = 0; i < 5; ++i) {
        if (Button* button = star(i))
            button->gameObject().GetComponent<Image>()->SetColor(i < stars ? kStarOn : kStarOff);
    }
    if (Button* submit = submit_.Get()) SetWaiting(submit, false);
}

void ReviewCard::Close(int stars) {
    // Ignores a tap that arrives after the card is gone, so the callback is not called twice.
    if (!IsShowing()) return;
    // A copy: the callback may show another card.
    std::function<void(int)> onClose = std::move(onClose_);
    // Before the callback: if it ran first and showed a new card, this would remove that one.
    Hide();
    if (onClose) onClose(stars);
}

// Harmless when nothing is shown. stars_ is left alone, so stars() still gives the last rating
// until the next Show.
void ReviewCard::Hide() {
    if (engine::GameObject* shown = root_.Get()) engine::GameObject::Destroy(shown);
    root_.Reset();
    for (auto& s : stars_buttons_) s.Reset();
    submit_.Reset();
    notNow_.Reset();
    onClose_ = nullptr;
}

}  // namespace platform::sdk
