// The object pool: up-front fill, the on-demand capacity, reuse and the grab/drop events.
#include "ui/pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// These tests follow a pool through fill, grab and drop, telling objects apart by pointer and
// counting how often the constructor runs. A grab takes the newest returned object first, makes a
// new one while the capacity allows, and otherwise gives null.
struct Item {
  int serial;
  bool shown = false;
};
using ItemPtr = std::shared_ptr<Item>;

// The constructor it hands out captures this, so a Counter must outlive its pool and is declared
// before it.
struct Counter {
  int made = 0;
  Pool<ItemPtr>::Constructor Make() {
    return [this] { return std::make_shared<Item>(Item{made++}); };
  }
};

TEST(Pool, FilledObjectsDoNotCountTowardsTheCapacity) {
  Counter counter;
  Pool<ItemPtr> pool(counter.Make(), 3, "Items", 2);
  EXPECT_EQ(pool.Name(), "Items");
  EXPECT_EQ(counter.made, 3);
  std::vector<ItemPtr> handedOut;
  // Three filled objects plus two made on demand allow five grabs; the sixth gets null.
  for (int i = 0; i < 5; ++i) {
    ItemPtr item = pool.Grab();
    ASSERT_NE(item, nullptr) << "grab " << i;
    handedOut.push_back(item);
  }
  EXPECT_EQ(pool.Grab(), nullptr);
  EXPECT_EQ(counter.made, 5);
  // Counts the two made on demand, not all five.
  EXPECT_EQ(pool.ObjectCount(), 2);
  // Returning one makes it available again, with no new object.
  pool.Drop(handedOut.back());
  EXPECT_EQ(pool.Grab(), handedOut.back());
  EXPECT_EQ(counter.made, 5);
}

TEST(Pool, ReusesDroppedObjectsNewestFirst) {
  Counter counter;
  Pool<ItemPtr> pool(counter.Make(), 0, "Items");
  ItemPtr a = pool.Grab();
  ItemPtr b = pool.Grab();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Dropped last, b lies on top of the stack and comes out first.
  pool.Drop(a);
  pool.Drop(b);
  EXPECT_EQ(pool.Grab(), b);
  EXPECT_EQ(pool.Grab(), a);
  EXPECT_EQ(counter.made, 2);
  EXPECT_EQ(pool.Available(), 0u);
}

TEST(Pool, EventsShowGrabbedAndHideDroppedObjects) {
  Counter counter;
  int grabs = 0, drops = 0;
  Pool<ItemPtr> pool(
      counter.Make(),
      [&](const ItemPtr& i) {
        ++grabs;
        i->shown = true;
      },
      [&](const ItemPtr& i) {
        ++drops;
        i->shown = false;
      },
      2, "PoppingTexts");
  EXPECT_EQ(drops, 2);  // Fill puts its objects back through Drop
  ItemPtr item = pool.Grab();
  EXPECT_TRUE(item->shown);
  pool.Drop(item);
  EXPECT_FALSE(item->shown);
  pool.Drop(nullptr);  // none is ignored, without an event
  // Two drops from the fill and one from the test.
  EXPECT_EQ(drops, 3);
  EXPECT_EQ(pool.Available(), 2u);
  EXPECT_EQ(grabs, 1);
}

TEST(Pool, ZeroCapacityWithAnEmptyStackGivesNoneWithoutAnEvent) {
  Counter counter;
  int grabs = 0;
  Pool<ItemPtr> pool(
      counter.Make(), [&](const ItemPtr&) { ++grabs; }, nullptr, 0, "Empty", 0);
  EXPECT_EQ(pool.Grab(), nullptr);
  EXPECT_EQ(grabs, 0);
  EXPECT_EQ(counter.made, 0);
}

}  // namespace
