/*
 * Converts sample groups to names and back. Parsing compares the text with ToString for each entry
 * of kAllSampleGroups, so a new group needs a case here and an entry in that array.
 */
#include "pad/samples/SampleGroup.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Sample {

std::string_view ToString(SampleGroup group) {
    switch (group) {
        case SampleGroup::Bass:
            return "Bass";
        case SampleGroup::Lead:
            return "Lead";
        case SampleGroup::Drums:
            return "Drums";
        case SampleGroup::Fx:
            return "Fx";
        case SampleGroup::Fx1:
            return "Fx1";
        case SampleGroup::Fx2:
            return "Fx2";
        case SampleGroup::Fx3:
            return "Fx3";
        case SampleGroup::Fx4:
            return "Fx4";
        case SampleGroup::Fx5:
            return "Fx5";
        case SampleGroup::Fx6:
            return "Fx6";
    }
    // Reached only by a number outside the enumeration, such as a cast 4; no listed group yields
    // it, so parsing "?" throws.
    return "?";
}

SampleGroup SampleGroupUtils::GetSampleGroupForGroupName(std::string_view groupName) {
    for (SampleGroup g : kAllSampleGroups)
        if (ToString(g) == groupName) return g;
    throw engine::ArgumentException("Unknown group id " + std::string(groupName));
}

}  // namespace StompwellScripts::Sample
