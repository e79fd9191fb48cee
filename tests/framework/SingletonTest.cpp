/*
 * Covers three ways to reach a single shared instance: a plain object, a component that is created
 * on demand, and a scene component that must already exist. The plain ones live in static state,
 * so a test disposes of what it made; the component tests each build their own TestWorld. The init
 * counters show whether an instance was made by the accessor or merely found.
 */
#include "framework/Singleton.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace com::lumora::stagehand;
using testing_support::TestWorld;

namespace {

// The private constructor with SingletonCreator as friend is the form that Instance accepts.
class HiddenCtor : public Singleton<HiddenCtor> {
  friend class com::lumora::stagehand::SingletonCreator;
  HiddenCtor() = default;

 public:
  void OnSingletonInit() override { ++inits; }
  int inits = 0;
};

// The public constructor makes Instance throw.
class PublicCtor : public Singleton<PublicCtor> {
 public:
  PublicCtor() = default;
};

class Service : public SingletonComponent<Service> {
  SN_COMPONENT(Service)
 public:
  void OnSingletonInit() override { ++inits; }
  int inits = 0;
};

class Clock : public SceneSingleton<Clock> {
  SN_COMPONENT(Clock)
};

TEST(Singleton, CreatesOnceAndAnewAfterDispose) {
  HiddenCtor& first = HiddenCtor::Instance();
  EXPECT_EQ(&first, &HiddenCtor::Instance());
  EXPECT_EQ(first.inits, 1);
  HiddenCtor::Dispose();
  EXPECT_FALSE(HiddenCtor::HasInstance());
  // A count of 1 on the second object shows it is new: a reused one would read 2.
  EXPECT_EQ(HiddenCtor::Instance().inits, 1);
  HiddenCtor::Dispose();
}

TEST(Singleton, PublicConstructorIsRefused) {
  try {
    (void)PublicCtor::Instance();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Non-public ctor() not found! in PublicCtor");
  }
  EXPECT_FALSE(PublicCtor::HasInstance()) << "the lock is released and nothing is kept";
}

TEST(SingletonComponent, CreatesItsObjectExactlyOnce) {
  TestWorld world;
  Service* a = Service::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Owner().Name(), "[Singleton]Service");
  EXPECT_EQ(Service::Instance(), a);
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(world.Engine().FindComponentsOfType<Service>().size(), 1u);
  EXPECT_TRUE(a->Owner().GetScene()->IsPersistent());
}

TEST(SingletonComponent, FindsOnePlacedInTheSceneWithoutInit) {
  TestWorld world;
  auto* placed = world.Engine().CreateObject("placed").AddComponent<Service>();
  EXPECT_EQ(Service::Instance(), placed);
  EXPECT_EQ(placed->inits, 0);
  // The freed one may leave its address to the next allocation, so the new one is told apart by
  // the handle to the old one and by what only a made one has.
  engine::Handle<Service> placedHandle(placed);
  placed->Owner().Destroy();
  // The frame lets the destruction finish, so that Instance cannot find the old component again.
  world.RunFrames(1);
  Service* made = Service::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(placedHandle);
  EXPECT_EQ(made->Owner().Name(), "[Singleton]Service");
  EXPECT_EQ(made->inits, 1);
  EXPECT_EQ(world.Engine().FindComponentsOfType<Service>().size(), 1u);
}

TEST(SceneSingleton, SecondComponentDestroysItselfAndKeepsTheFirst) {
  TestWorld world;
  auto& engine = world.Engine();
  auto* first = engine.CreateObject("GameManager").AddComponent<Clock>();
  auto& secondObject = engine.CreateObject("Other");
  auto* second = secondObject.AddComponent<Clock>();
  engine::Handle<Clock> secondHandle(second);
  // No frame has run, so the second component was already destroyed when AddComponent returned.
  EXPECT_FALSE(secondHandle);
  EXPECT_TRUE(secondObject.IsAlive()) << "only the component goes, not its object";
  EXPECT_EQ(Clock::Instance(), first);
  EXPECT_TRUE(first->Owner().GetScene()->IsPersistent());
  EXPECT_TRUE(world.Logged("Clock"));
  EXPECT_TRUE(world.Logged("GameManager"));
}

// Unlike SingletonComponent, this accessor creates nothing: it logs and returns null.
TEST(SceneSingleton, MissingOneLogsAndReadsAbsent) {
  TestWorld world;
  EXPECT_EQ(Clock::Instance(), nullptr);
  EXPECT_TRUE(world.Logged("[SceneSingleton]Clock"));
}

}  // namespace
