#pragma once
#include <optional>
#include <string>
#include <vector>

namespace StompwellScripts::Utils {

class StringUtils {
public:
    // The first character upper-cased (ASCII and Latin-1 letters of UTF-8 text).
    static std::string UpperFirstChar(const std::string& text);
    // "mm:ss" from hundredths cut to whole numbers: 65.4 gives "01:05", 3600 "60:00".
    static std::string FormatSeconds(float elapsed);
    // "m:ss" with the seconds rounded up and carried into the minutes: 45 gives "0:45",
    // 125.2 "2:06", 59.5 "1:00"; a negative time shows "0:00".
    static std::string FormatRemainingTime(float remainingTime);
};

class Floats {
public:
    // True when a - b lies strictly between -epsilon and +epsilon.
    static bool AreEquals(float op1, float op2, float epsilon) {
        const float d = op1 - op2;
        return d > -epsilon && d < epsilon;
    }
};

class Collections {
public:
    template <class T>
    static bool IsNullOrEmpty(const std::vector<T>* list) {
        return list == nullptr || list->empty();
    }
    template <class T>
    static bool IsNullOrEmpty(const std::optional<std::vector<T>>& list) {
        return !list || list->empty();
    }
};

}  // namespace StompwellScripts::Utils
