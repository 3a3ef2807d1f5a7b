#pragma once
// A toast manager that writes each toast into the test's journal, as "toast <text>".
#include <string>
#include <vector>

#include "shell/screens/ToastManager.h"

namespace StompwellScripts::Toasts::testing {

class JournalToasts final : public ToastManager {
public:
    explicit JournalToasts(std::vector<std::string>& journal) : _journal(journal) {}
    void ShowToast(const std::string& text) override { _journal.push_back("toast " + text); }

private:
    std::vector<std::string>& _journal;
};

}  // namespace StompwellScripts::Toasts::testing
