#pragma once
// Tests that run the built qv-net tool: each run's output goes to a file of
// its own, and its exit status is returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/Paths.h"

namespace qv::test {

class QvNetToolFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExists(program_)) << program_ << " is missing: build the qv-net target";
    }

    // Runs qv-net with the arguments; its exit status, and its output in `out`.
    int Run(std::vector<std::string> arguments, std::string& out) {
        arguments.insert(arguments.begin(), program_);
        std::string file = dir_.File("out" + std::to_string(runs_++) + ".txt");
        ChildProcess child;
        if (!child.Start(arguments, file)) return -1;
        int status = child.Wait(20000);
        out = ReadFileOrEmpty(file);
        return status;
    }

    std::string program_ = std::string(QV_BINARY_DIR) + "/qv-net";
    TempDir dir_;
    int runs_ = 0;
};

}  // namespace qv::test
