#pragma once
#include <string>
#include <string_view>

namespace StompwellScripts::Sample {

// Drums are the rhythm samples; every other group is melody.
enum class SampleGroup : int {
    Bass = 5,
    Lead = 6,
    Drums = 7,
    Fx = 8,
    Fx1 = 9,
    Fx2 = 10,
    Fx3 = 11,
    Fx4 = 12,
    Fx5 = 13,
    Fx6 = 14
};

inline constexpr SampleGroup kAllSampleGroups[] = {
    SampleGroup::Bass, SampleGroup::Lead, SampleGroup::Drums, SampleGroup::Fx,  SampleGroup::Fx1,
    SampleGroup::Fx2,  SampleGroup::Fx3,  SampleGroup::Fx4,   SampleGroup::Fx5, SampleGroup::Fx6};

std::string_view ToString(SampleGroup group);

class SampleGroupUtils {
public:
    // The group whose name equals the text exactly; anything else throws
    // engine::ArgumentException "Unknown group id " + text.
    static SampleGroup GetSampleGroupForGroupName(std::string_view groupName);
};

}  // namespace StompwellScripts::Sample

namespace StompwellScripts::Content::Data {

enum class SampleState : int { Activated = 1, Deactivated = 2, Highlight = 3 };

}  // namespace StompwellScripts::Content::Data
