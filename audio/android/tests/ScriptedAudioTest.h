#pragma once
// A fixture for the engine over the scripted SDK: an engine on the manual clock, the factory
// component on a scene object, and helpers to read what the SDK was asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/android/AudioEngineFactory.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "platform/tonvex/scripted/ScriptedTonvex.h"

namespace Orvix::Audio::testing {

namespace jb = platform::android;

class ScriptedAudioTest : public engine::testing::EngineTest {
protected:
    platform::tonvex::ScriptedTonvex sdk;
    engine::GameObject* root = engine::GameObject::Create("AudioRoot");
    AudioEngineFactory* factory = root->AddComponent<AudioEngineFactory>();

    std::unique_ptr<TonvexAudioEngine> AppEngine() { return factory->CreateForApp(2, 56, -1, true); }

    // The first argument of each recorded call of `method`, as ints or strings.
    std::vector<int> IntArgs(const std::string& method, std::size_t i = 0) const {
        std::vector<int> out;
        for (const auto& c : sdk.Calls(method))
            if (const auto* v = c.args.at(i).TryGet<std::int32_t>()) out.push_back(*v);
        return out;
    }
    std::vector<std::string> StringArgs(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& c : sdk.Calls(method))
            if (const auto* v = c.args.at(0).TryGet<std::string>()) out.push_back(*v);
        return out;
    }
    static void OnSdkThread(const std::function<void()>& fire) {
        platform::tonvex::ScriptedTonvex::OnNewThread(fire);
    }
};

}  // namespace Orvix::Audio::testing
