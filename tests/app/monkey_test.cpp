#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>

#include "app/monkey.h"
#include "app/road_steps.h"
#include "common/demo_station.h"
#include "shell/builds.h"

namespace {

// The kinds of station a plant sets up from the demo station's parameters.
struct StationKind {
  const char* name;
  std::function<void(TestStation&)> setUp;
};

void withRecord(TestStation& t, std::initializer_list<std::pair<int, qint16>> words) {
  t.copyDemo();
  SetMachineRecordWords(t, words);
}

const StationKind kKinds[] = {
    {"Demo", [](TestStation& t) { t.copyDemo(); }},
    // What a new station has before its first lists: no orders, material or patterns.
    {"Partial",
     [](TestStation& t) {
       t.copyDemo();
       QDir(t.path("orders")).removeRecursively();
       QFile::remove(t.path("MATERIAL.MDB"));
       QFile::remove(t.path("pattern.mdb"));
     }},
    {"TwoRails",
     [](TestStation& t) {
       t.copyDemo();
       MakeTwoRailStation(t);
     }},
    {"Notcher",
     [](TestStation& t) {
       withRecord(t, {{4, 0}, {10, 1}, {12, 0}, {14, 1} /* Fabricate: notcher */, {16, 1}});
     }},
    {"Pusher",
     [](TestStation& t) {
       withRecord(t, {{12, 1} /* Pusher */});
     }},
    {"Build2",
     [](TestStation& t) {
       withRecord(t, {{38, Build::Site2}});
     }},
    {"Build10",
     [](TestStation& t) {
       withRecord(t, {{38, Build::Site10}});
     }},
    {"Build25",
     [](TestStation& t) {
       withRecord(t, {{38, Build::Site25}});
     }},
    {"Plain",
     [](TestStation& t) {
       withRecord(t, {{38, 0}});
     }},
};

struct MonkeyRun : ::testing::TestWithParam<StationKind> {
  void TearDown() override { CloseWindows(); }
};

// An operator pressing anything within reach, seed after seed, on each kind of station: the
// program neither crashes nor hangs. MONKEY_SEEDS sets how many seeds (from MONKEY_FIRST_SEED),
// MONKEY_PRESSES how many presses each; MONKEY_TRACE prints every press as it happens.
TEST_P(MonkeyRun, PressesAnythingWithinReach) {
  const int first = Env_Int("MONKEY_FIRST_SEED", 1);
  const int seeds = Env_Int("MONKEY_SEEDS", 1);
  const int presses = Env_Int("MONKEY_PRESSES", 40);
  for (int seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE(seed);
    if (qEnvironmentVariableIsSet("MONKEY_TRACE"))
      std::fprintf(stderr, "monkey %s seed %d\n", GetParam().name, seed);
    TestStation t;
    GetParam().setUp(t);
    ASSERT_FALSE(HasFatalFailure());
    Monkey monkey(t, quint32(seed));
    ASSERT_TRUE(monkey.start());
    monkey.run(presses);
    monkey.finish();
  }
}

INSTANTIATE_TEST_SUITE_P(Stations, MonkeyRun, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
