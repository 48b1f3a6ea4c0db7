#pragma once

#include "core/operations.h"

// What a job reports, and the browser it ends, for tests that run the operations directly
// and look at the disk.
namespace larkspan::test {

class NoProgress final : public ProgressSink {
  public:
    void stage(Stage) override {}
    void copied(const store::CopyProgress&) override {}
};

// No browser runs in these tests.
class NoBrowser final : public BrowserEnder {
  public:
    void end_browser() override {}
};

}  // namespace larkspan::test
