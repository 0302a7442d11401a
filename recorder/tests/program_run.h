#pragma once
// Runs build/bin/Recorder as its own process (with the test's DVR_ROOT and
// no display), its standard error kept in a file for the test to read.

#include "recorder/tests/recorder_fixture.h"
#include "tools/dvrrecord/child_process.h"

namespace recorder::testing {

using RecorderProcess = recording_run::ChildProcess;

}  // namespace recorder::testing
