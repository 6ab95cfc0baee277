#pragma once
// A progress sink that records every call, installed for the lifetime of the object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Progress.h"

namespace orvtest {

class ProgressRecorder : public orv::ProgressSink {
public:
    ProgressRecorder() { orv::SetProgressSink(this); }
    ~ProgressRecorder() override { orv::SetProgressSink(nullptr); }

    void Begin(const std::string& text) override { log.push_back("begin " + text); }
    void Set(uint32_t done, uint32_t total) override {
        log.push_back("set " + std::to_string(done) + "/" + std::to_string(total));
    }
    void End() override { log.push_back("end"); }

    std::vector<std::string> log;
};

}  // namespace orvtest
