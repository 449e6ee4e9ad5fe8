#pragma once

#include "hosts/CArcMap.h"
#include "hosts/HostsTestSupport.h"
#include "support/FakeMapHost.h"

namespace trekora::test {

// The bridge over a recording map host and a recording application.
class MapBridgeFixture : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        bridge = std::make_unique<hosts::CArcMap>(map, app);
    }

    FakeMapHost map;
    RecordingHost app;
    std::unique_ptr<hosts::CArcMap> bridge;
};

} // namespace trekora::test
