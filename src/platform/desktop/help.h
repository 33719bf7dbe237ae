#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Station;

// The help file VRO3.chm of the program folder, shown by the help viewer of the station
// settings: "help/viewer" (absolute path, default /usr/bin/xchm) started with
// "help/arguments" (default "--contextid=%TOPIC% %FILE%"; each placeholder is replaced
// inside its own argument, nothing is interpreted by a shell).

// The viewer's arguments for a topic; topic 0 stands for 1001.
QStringList HelpArguments(Station& st, qint32 topic, const QString& helpFile);

// Opens the help file at a topic. False (after a message box) when the help file or the
// viewer is missing.
bool Show_Help(Station& st, qint32 topic);
// Closes every help window that Show_Help opened.
void Close_Help();
