#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Station;

// The crash tests' child: starts `program`, waits until it prints the line "ready" (it is
// writing by then), lets it write for a random time below `maxMicroseconds` and kills it.
// Fails the test (fatally: wrap the call in ASSERT_NO_FATAL_FAILURE) when the child does not
// start, never gets going, or ends by itself before the kill.
void Kill_Child_Mid_Write(const QString& program, const QStringList& args, QRandomGenerator& random,
                          int maxMicroseconds);

// A child that is this test binary itself: it runs only the test `test` (a gtest filter),
// with the environment variable `variable` set to the station folder `folder`, and any
// `more` variables set as given.
struct Test_Child {
  const char* test;
  const char* variable;
  QString folder;
  std::vector<std::pair<const char*, QString>> more = {};
};
// `watch`, when given, is called over and over while the child writes (a check of what
// another process sees at every moment), in place of the plain wait.
void Kill_Child_Mid_Write(const Test_Child& child, QRandomGenerator& random, int maxMicroseconds,
                          const std::function<void()>& watch = {});

// The child test's side: the station on the folder its parent named in `variable`, once it
// has told the parent it is ready to write; null where the binary runs as no child (the
// child test skips then).
std::unique_ptr<Station> Test_Child_Station(const char* variable);
