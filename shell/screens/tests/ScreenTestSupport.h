/*
 * Gives the screen tests a fixed device and a readable form of visibility events. ScreenFixture
 * makes its FakeDevice the current device for the length of a test, and Line turns each event into
 * text that tests compare word for word.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "foundation/base/DeviceManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Screen::testing {

class FakeDevice : public Orvix::Kit::BaseKit::Devices::DeviceManager {
public:
    // Read at each GetScreenRatio call, so a test can change it before it builds the object that
    // depends on it.
    Orvix::Kit::BaseKit::ScreenRatio ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9;
    std::string GetDeviceType() const override { return "test"; }
    std::string GetDeviceCountryCode() const override { return "US"; }
    std::string GetLangCode() const override { return "en"; }
    std::string GetDeviceCountryName() const override { return "United States"; }
    bool IsEditor() const override { return false; }
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override { return ratio; }
    bool IsDevelopmentBuild() const override { return false; }
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return Orvix::Kit::BaseKit::RuntimeType::Android;
    }
    Orvix::Kit::BaseKit::Devices::DeviceTarget GetDeviceTarget() const override {
        return Orvix::Kit::BaseKit::Devices::DeviceTarget::Android;
    }
    std::string GetDeviceVersion() const override { return "1"; }
    Orvix::Kit::BaseKit::ScreenQuality ReadScreenQuality() const override {
        return Orvix::Kit::BaseKit::ScreenQuality::Good;
    }
};

// One line per visibility event: "Showing FreePad>LessonList".
inline std::string Line(const ScreenVisibilityData& d) {
    // The screen is added only when it is neither end of the move: LoadingScreen reporting on
    // FreePad>CatalogueScreen would end in " @LoadingScreen".
    return ToString(d.visibility) + " " + Common::ToString(d.origin) + ">" + Common::ToString(d.destination) +
           (d.screen != d.destination && d.screen != d.origin ? " @" + Common::ToString(d.screen) : "");
}

class ScreenFixture : public engine::testing::EngineTest {
protected:
    FakeDevice device;
    // The device belongs to the fixture, so TearDown clears the pointer before the member is gone.
    void SetUp() override { ScreenDevice::Set(&device); }
    void TearDown() override { ScreenDevice::Set(nullptr); }
};

}  // namespace StompwellScripts::Screen::testing
