#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class Main_menu;
class Station;

// The end of the program, from the main menu's EXIT: stop every axis, run EXIT.scr,
// compact the databases, shut the serial network down, log the exit, close every screen
// and end the program; after Ctrl+Alt+S (the menu's shut-down request: no passkey) the
// computer is shut down too. False when it did not start (menu busy, a scanned code
// handed to the bar-code box, the passkey refused); nothing is changed then.
bool Exit_Sequence(Station& st, Main_menu& menu);

// The database maintenance of the exit, with compact.log. `progress` gets 30, 50, 70 and
// 90 as the steps go on. A database that cannot be compacted (missing, damaged, open in
// another program) is left exactly as it was.
void Compact_Databases(Station& st, const std::function<void(int)>& progress = {});

// The program lets go of the databases its loaded screens keep open: the cut-list screen,
// loaded once a list was shown, keeps its list database open while hidden, and the
// compaction and the database restore need the files to themselves. The screen is made
// again when next wanted.
void Release_Held_Databases(Station& st);

// Wednesday: the report database is compacted too.
bool Is_Weekly_Compaction_Day(const QDate& day);
