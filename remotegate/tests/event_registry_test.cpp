// The event registrations: refresh by address, the 121-second age, and the
// current entry of a walk.

#include <gtest/gtest.h>

#include "remotegate/event_registry.h"

using rgate::CEventRegistry;

namespace {

// Tests the registry on a clock that the tests move by hand, so entries age without waiting. The
// registry reads the fixture's time through a callback, so a change to it counts from the next
// call. A walk takes an id from Ids, makes that entry current with Begin, matches acknowledgements
// to it by address and finishes with EndWalk.
struct RegistryTest : ::testing::Test {
  int64_t now = 1000;
  CEventRegistry registry{[this] { return now; }};
};

TEST_F(RegistryTest, ARefreshKeepsOneEntryWithTheNewValues) {
  registry.Register("10.0.0.5", 7, 0, 2);
  auto entries = registry.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].values[0], 7u);
  EXPECT_EQ(entries[0].values[1], 0u);
  EXPECT_EQ(entries[0].values[2], 2u);
  now += 30;
  registry.Register("10.0.0.5", 1, 2, 3);
  entries = registry.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].values[0], 1u);
  // The refresh also renews the time, from 1000 to 1030, so the entry's age starts again.
  EXPECT_EQ(entries[0].registeredAt, now);
}

TEST_F(RegistryTest, AnotherRegistrationRemovesOnlyAgedEntries) {
  struct Case {
    int64_t age;
    size_t entries;
  };
  for (const Case c : {Case{120, 2}, Case{121, 1}}) {
    // Both cases share one registry, so the first case's entries must go before the second is
    // counted.
    registry.RemoveAll();
    registry.Register("10.0.0.5", 0, 0, 0);
    now += c.age;
    registry.Register("10.0.0.6", 0, 0, 0);
    EXPECT_EQ(registry.Entries().size(), c.entries) << "age " << c.age;
  }
}

TEST_F(RegistryTest, OnlyTheCurrentEntrysAddressAcknowledges) {
  registry.Register("10.0.0.5", 0, 0, 0);
  registry.Register("10.0.0.6", 0, 0, 0);
  EXPECT_FALSE(registry.Acknowledge("10.0.0.5"));  // no walk yet
  const uint64_t first = registry.Ids()[0];
  ASSERT_EQ(registry.Begin(first), std::optional<std::string>("10.0.0.5"));
  // This address is registered but not current, so it is refused and leaves the current entry
  // unacknowledged.
  EXPECT_FALSE(registry.Acknowledge("10.0.0.6"));
  EXPECT_FALSE(registry.IsAcknowledged(first));
  EXPECT_TRUE(registry.Acknowledge("10.0.0.5"));
  EXPECT_TRUE(registry.IsAcknowledged(first));
  registry.EndWalk();
  EXPECT_FALSE(registry.Acknowledge("10.0.0.5"));
}

TEST_F(RegistryTest, AnEntryAgedOutWhileCurrentIsGoneForTheAcknowledgement) {
  registry.Register("10.0.0.5", 0, 0, 0);
  const uint64_t id = registry.Ids()[0];
  ASSERT_TRUE(registry.Begin(id));
  now += 121;
  registry.Register("10.0.0.6", 0, 0, 0);  // removes the current entry
  EXPECT_FALSE(registry.Acknowledge("10.0.0.5"));
  // The id of a removed entry stays dead: it can neither be begun nor count as acknowledged.
  EXPECT_FALSE(registry.Begin(id));
  EXPECT_FALSE(registry.IsAcknowledged(id));
  // An aged entry met by the walk itself is removed there.
  const uint64_t second = registry.Ids()[0];
  now += 121;
  EXPECT_FALSE(registry.Begin(second));
  EXPECT_TRUE(registry.Entries().empty());
}

}  // namespace
