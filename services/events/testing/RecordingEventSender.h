#pragma once
// Records what the event facade hands to the kit: "P type value" or "A kind content".
#include <string>
#include <vector>

#include "foundation/eventkit/EventSender.h"

namespace StompwellScripts::Event::testing {

class RecordingEventSender final : public Orvix::Kit::EventKit::EventSender {
public:
    RecordingEventSender() : EventSender(nullptr, nullptr) {}
    std::vector<std::string> sent;
    void SendEvent(const std::string& type, const std::string& value) override {
        sent.push_back("P " + type + " " + value);
    }
    void SendActivityReportEvent(const std::string& kind, const std::string& content) override {
        sent.push_back("A " + kind + " " + content);
    }
};

}  // namespace StompwellScripts::Event::testing
