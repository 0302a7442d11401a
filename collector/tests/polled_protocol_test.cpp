// The polled frame protocol of type-7 devices: the frames of a block, the
// texts of the component's results, and the poll tick's request.

#include "collector/polled_protocol.h"

#include <gtest/gtest.h>

#include <deque>

using namespace collector;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SplitPolledFrames, Table) {
  const struct {
    Bytes block;
    std::vector<Bytes> frames;
  } cases[] = {
      {{0x02, 0x41, 0x03, 0x02, 0x42, 0x03}, {{0x02, 0x41, 0x03}, {0x02, 0x42, 0x03}}},
      // The first ETX is followed by neither STX nor the end.
      {{0x02, 0x41, 0x03, 0x41, 0x03}, {{0x02, 0x41, 0x03, 0x41, 0x03}}},
      {{0x02, 0x41, 0x42}, {{0x02, 0x41, 0x42}}},  // no ETX: to the end
      {{0x41, 0x02, 0x42, 0x03}, {}},              // not starting with STX
      {{0x02, 0x41, 0x03, 0x41, 0x02}, {{0x02, 0x41, 0x03, 0x41, 0x02}}},
      {{0x02}, {}},  // shorter than 2 bytes
      {{0x02, 0x03}, {{0x02, 0x03}}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitPolledFrames(c.block.data(), c.block.size()), c.frames) << c.block.size();
}

// A component that answers from a script and notes its calls.
class ScriptedProtocol : public IPolledProtocol {
 public:
  std::deque<std::optional<PolledResult>> results;
  std::vector<Bytes> parsed;
  std::vector<int> requests;
  std::optional<PolledResult> Parse(const Bytes& frame) override {
    parsed.push_back(frame);
    if (results.empty()) return std::nullopt;
    auto r = results.front();
    results.pop_front();
    return r;
  }
  std::optional<Bytes> Request(int operation) override {
    requests.push_back(operation);
    return Bytes{0x02, uint8_t('0' + operation), 0x03};
  }
};

TEST(PolledDevices, ResultsWithDataBecomeTextsAndSteerThePoll) {
  ScriptedProtocol* component = nullptr;
  CPolledDevices devices([&] {
    auto made = std::make_unique<ScriptedProtocol>();
    component = made.get();
    return made;
  });
  ASSERT_TRUE(devices.Register(3));
  ASSERT_TRUE(devices.Register(5));
  component->results = {PolledResult{true, "OK", "CARD 17", 0},
                        PolledResult{false, "OK", "ignored", 0},
                        PolledResult{true, "No Response", "ignored", 1}};
  const Bytes block = {0x02, 'a', 0x03, 0x02, 'b', 0x03, 0x02, 'c', 0x03};
  EXPECT_EQ(devices.OnBlock(block.data(), block.size()), std::vector<std::string>{"OK CARD 17"});
  EXPECT_EQ(component->parsed.size(), 3u);

  std::vector<std::pair<size_t, Bytes>> writes;
  devices.Tick([&](size_t port, const Bytes& bytes) { writes.emplace_back(port, bytes); });
  // The last result's poll state is 1: the second request, to both ports.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (std::pair<size_t, Bytes>{3, {0x02, '2', 0x03}}));
  EXPECT_EQ(writes[1].first, 5u);

  // A failing parse ends the block; the result before it stays current.
  component->results = {PolledResult{true, "OK", "one", 0}, std::nullopt};
  const Bytes three = {0x02, 'x', 0x03, 0x02, 'y', 0x03, 0x02, 'z', 0x03};
  EXPECT_EQ(devices.OnBlock(three.data(), three.size()), std::vector<std::string>{"OK one"});
  EXPECT_EQ(component->parsed.size(), 5u);
  devices.Tick([&](size_t, const Bytes&) {});
  EXPECT_EQ(component->requests.back(), 1);
}

TEST(PolledDevices, WithoutTheComponentNothingRegistersOrPolls) {
  CPolledDevices devices(CreatePolledProtocol);
  EXPECT_FALSE(devices.Register(0));
  EXPECT_FALSE(devices.Present());
  const Bytes block = {0x02, 'a', 0x03};
  EXPECT_TRUE(devices.OnBlock(block.data(), block.size()).empty());
  bool wrote = false;
  devices.Tick([&](size_t, const Bytes&) { wrote = true; });
  EXPECT_FALSE(wrote);
}

}  // namespace
