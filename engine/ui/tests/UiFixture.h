#pragma once
// A screen of 1080 x 1920 pixels with one canvas at scale 1 and an event system; world units
// are then screen pixels.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"

namespace engine::ui::testing {

class UiFixture : public engine::testing::EngineTest {
protected:
    engine::GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        Screen::Reset();
        canvasObject = CreateUIObject("Canvas", nullptr);
        canvas = canvasObject->AddComponent<Canvas>();
        root = &RectTransform::Of(*canvasObject);
        events = engine::GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        engine.reset();
        Screen::Reset();
    }

    // A rectangle of the given size whose lower-left corner sits at (x, y) of its parent's
    // lower-left corner.
    RectTransform* Box(const std::string& name, RectTransform* parent, float x, float y, float w, float h) {
        RectTransform* r = CreateRect(name, parent);
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta({w, h});
        r->SetAnchoredPosition({x, y});
        return r;
    }
    Image* ImageBox(const std::string& name, RectTransform* parent, float x, float y, float w, float h) {
        return Box(name, parent, x, y, w, h)->gameObject().AddComponent<Image>();
    }
};

}  // namespace engine::ui::testing
