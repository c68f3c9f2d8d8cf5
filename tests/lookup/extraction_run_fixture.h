#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lookup/extraction_run.h"
#include "support/fake_run.h"
#include "support/test_files.h"

namespace velmora::test {

/** A run over a list written to a temporary folder, with scripted lookups and a recording host. */
class ExtractionRunFixture : public ::testing::Test {
  protected:
    /** Settings for `listBytes` as list.csv, output to out.csv, columns name, address, number. */
    RunSettings Settings(const std::string& listBytes) {
        WriteBytes(dir_ / "list.csv", listBytes);
        RunSettings settings;
        settings.listPath = dir_ / "list.csv";
        settings.outputPath = dir_ / "out.csv";
        settings.dataFolder = dir_.Path();
        settings.columns = {0, 1, 2};
        return settings;
    }

    RunOutcome Run(const RunSettings& settings) {
        ExtractionRun run(settings, site_, host_, sleeper_);
        run.Execute();
        EXPECT_FALSE(run.IsRunning());
        EXPECT_EQ(host_.finished.size(), 1u);
        return host_.finished.empty() ? RunOutcome{} : host_.finished.back();
    }

    std::string Output() { return ReadBytes(dir_ / "out.csv"); }

    TempDir dir_;
    ScriptedSource site_;
    RecordingHost host_;
    RecordingSleeper sleeper_;
};

}  // namespace velmora::test
