// dvrrecord's command line: its help, and a clear message with status 2 for
// each wrong argument before anything is made; a failed step fails the run.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/tests/temp_root.h"
#include "tools/dvrrecord/child_process.h"

namespace recording_run {
namespace {

class DvrRecordTool : public win::testing::TempRootTest {
 protected:
  // Runs the built program as a child process, so the tests see the exit status and the messages a
  // user would get.
  ProgramOutput Tool(std::vector<std::string> args) {
    return RunProgram(std::filesystem::path(std::getenv("DVR_TEST_BIN")) / "dvrrecord",
                      std::move(args), {}, 30000);
  }
};

TEST_F(DvrRecordTool, HelpAndWrongArgumentsTouchNothing) {
  // Only a path: the folder is not created here, so its existence after a case would show that the
  // tool had made something.
  const std::string root = (root_ / "made").string();
  const std::vector<std::string> run = {
      "--root", root, "--cameras", "2", "--from", "2026-03-28 12:00", "--to", "2026-03-28 12:01"};
  // Appends to a copy of the valid arguments, so an option given again must override the first
  // one. With "--to" at 11:00 after the 12:01 in run, the end falls before the 12:00 start and the
  // order check answers.
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The text in says need only occur somewhere in the output. The run lasts one minute, which is
  // why a step at 00:02:00 is refused as coming after its end.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } const cases[] = {
      {{"--help"}, 0, "usage: dvrrecord --root DIR"},
      {{"-h"}, 0, "m4sim-ctl CMD"},
      {{}, 2, "--root DIR is missing (see dvrrecord --help)"},
      {{"--bogus"}, 2, "unknown argument --bogus"},
      {{"--root", root, "--from", "2026-03-28 12:00", "--to", "2026-03-28 12:01"},
       2,
       "--cameras N is missing"},
      {with({"--cameras", "17"}), 2, "--cameras takes 1 to 16"},
      {with({"--from", "2026-13-01 00:00"}), 2, "--from takes \"YYYY-MM-DD HH:MM[:SS]\""},
      {with({"--to", "2026-03-28 11:00"}), 2, "--to must come after --from"},
      {with({"--speed", "0"}), 2, "--speed takes 1 to 1000"},
      {with({"--step", "30 motion 1 0 0 8 8"}), 2, "a step is \"HH:MM:SS COMMAND...\""},
      {with({"--step", "00:02:00 motion 1 off"}), 2, "comes after --to"},
      {with({"--size", "3"}), 2, "--size takes 0, 2 or 4"},
      {with({"--volume-kb", "100"}), 2, "--volume-kb takes 256"},
      {with({"--slots"}), 2, "--slots needs a value"},
  };
  for (const Case& c : cases) {
    // back() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.back());
    const ProgramOutput out = Tool(c.args);
    EXPECT_EQ(out.status, c.status);
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    // Checked after each case, so a folder made too early is reported under the arguments that
    // caused it.
    EXPECT_FALSE(std::filesystem::exists(root));
  }
}

TEST_F(DvrRecordTool, RecordsAndSaysWhatAndAFailedStepFailsTheRun) {
  const std::string root = (root_ / "rec").string();
  // Twenty seconds of recorded time at speed 10 take about two seconds of real time, plus the
  // start-up.
  const ProgramOutput good =
      Tool({"--root", root, "--cameras", "1", "--from", "2026-03-28 12:00:00", "--to",
            "2026-03-28 12:00:20", "--speed", "10", "--step", "00:00:05 sensor 0 on"});
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("m4sim-ctl sensor 0 on: OK"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("recorded 1 of 1 cameras from 2026-03-28 12:00:00 to "
                             "2026-03-28 12:00:20 (x10)"),
            std::string::npos)
      << good.output;
  // Minutes are counted as calendar minutes holding pictures: 20 seconds inside 12:00 make one.
  EXPECT_NE(good.output.find("camera 1: 1 minute\n"), std::string::npos) << good.output;

  // Records into the same root, ten minutes after the first run. The step is well formed, so it
  // passes the argument checks and fails only when it is carried out; hence status 1, not the 2 of
  // bad usage.
  const ProgramOutput bad =
      Tool({"--root", root, "--cameras", "1", "--from", "2026-03-28 12:10:00", "--to",
            "2026-03-28 12:10:20", "--speed", "10", "--step", "00:00:05 loss 9 on"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("dvrrecord: step \"loss 9 on\" failed: ERR no such camera"),
            std::string::npos)
      << bad.output;
}

}  // namespace
}  // namespace recording_run
