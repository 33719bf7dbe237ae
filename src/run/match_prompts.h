#pragma once

#include <QString>

class Station;
class frmOPTMSG;

// The loading prompts of the production screen: a rail's part shown with the match parts of
// its material (MAT_REMARKS: up to three names, comma-separated), each under its die drawing;
// and a fixed loading instruction for some profile codes.

// Prepares the message window for the match parts of rail `Index`; false (window untouched)
// when the material names none.
bool Prepare_MatchCheck(Station& st, frmOPTMSG& window, int Index);

// Shows the match parts modally (dialog kind "MATCH"); returns at once when there are none.
void MatchCheck(Station& st, int Index);

// The die drawing name of a part: its first two "-"-separated fields joined by "-".
QString Match_Drawing_Name(const QString& part);

// The loading instruction of a profile code, from the station settings "loading/<code>":
// "TWO" asks for two pieces at a time, any other value names the partner profile. Empty for
// a code without one.
QString Loading_Message(Station& st, const QString& code);

// Shows the loading instruction of the code in a message box; nothing for other codes.
void Display_Message(Station& st, const QString& message);
