/*
 * Drives the base kit's demo scene through its print operations and checks what each one logs, and
 * that the status text shows the last line.
 */
#include "foundation/demo/BaseKitDemo.h"

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"

namespace Orvix::Kit::BaseKit {
namespace {

class BaseKitDemoTest : public engine::testing::EngineTest {};

TEST_F(BaseKitDemoTest, EachOperationWritesItsLogLine) {
    // 1920 / 1080 is 16 / 9, the ratio expected in the log below.
    engine::ui::Screen::SetSize(1080, 1920);
    BaseKitExemple* demo = BuildBaseKitDemoScene();
    Frame();
    ASSERT_NE(demo->marketDistribution, nullptr);
    demo->PrintScreenRatio();
    demo->PrintInstallationId();
    demo->PrintMarketDistribution();
    EXPECT_TRUE(log.Contains("Screen ratio : ratio_16_9"));
    EXPECT_TRUE(log.Contains("installation id : " + demo->installationIdProvider->GetInstallationId()));
    EXPECT_EQ(demo->installationIdProvider->GetInstallationId().size(), 36u);
    EXPECT_TRUE(log.Contains("build Target Android market distribution Google running typeAndroid"));
    EXPECT_EQ(demo->status->text(), "build Target Android market distribution Google running typeAndroid");
    // The screen size is static state, so it is put back for the tests that follow.
    engine::ui::Screen::Reset();
}

}  // namespace
}  // namespace Orvix::Kit::BaseKit
