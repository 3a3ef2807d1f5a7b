#pragma once
// How the lesson screens show a score: its stars and its percentage.
#include <string>

namespace StompwellScripts::Lessons {

// Stars of a score clamped to 0..1: none below 0.51, one below 0.75, two below 0.9, else three.
int StarsOf(float score);
// A percentage written without decimals, halves rounded away from zero, then "%".
std::string PercentText(float percent);

}  // namespace StompwellScripts::Lessons
