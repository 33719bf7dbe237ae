#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The crash tests' child: starts `program`, waits until it prints its first line (it is
// writing by then), lets it write for a random time below `maxMicroseconds` and kills it.
// Fails the test (fatally: wrap the call in ASSERT_NO_FATAL_FAILURE) when the child does not
// start, never gets going, or ends by itself before the kill.
void Kill_Child_Mid_Write(const QString& program, const QStringList& args, QRandomGenerator& random,
                          int maxMicroseconds);
