// The accessor from several threads at once: one instance, made once, seen finished by all.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/Singleton.h"

using namespace com::lumora::stagehand;

namespace {

std::atomic<int> g_made{0};

class Shared : public Singleton<Shared> {
  friend class com::lumora::stagehand::SingletonCreator;
  Shared() { g_made.fetch_add(1); }

 public:
  // Set up after construction: a reader handed the instance before this ran would see 0.
  void OnSingletonInit() override {
    for (int i = 0; i < 1000; ++i) table.push_back(i);
  }
  std::vector<int> table;
};

TEST(SingletonThreads, FirstAccessFromManyThreadsMakesOneFinishedInstance) {
  for (int round = 0; round < 20; ++round) {
    Shared::Dispose();
    g_made = 0;
    std::atomic<bool> go{false};
    std::vector<const Shared*> seen(8, nullptr);
    std::vector<size_t> sizes(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        while (!go.load()) std::this_thread::yield();
        const Shared& shared = Shared::Instance();
        seen[t] = &shared;
        sizes[t] = shared.table.size();
      });
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(g_made.load(), 1);
    for (size_t t = 0; t < seen.size(); ++t) {
      EXPECT_EQ(seen[t], seen[0]);
      EXPECT_EQ(sizes[t], 1000u);
    }
  }
  Shared::Dispose();
  EXPECT_FALSE(Shared::HasInstance());
}

}  // namespace
