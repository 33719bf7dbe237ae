#pragma once

class Station;

// "PRINT TAG" of a rail panel (`index` 0 for rail 1, 1 for rail 2): prints the tag of the
// rail's selected piece again, in the layout the build code chooses. On a punch machine
// ("PUNCH.txt") it runs the saw script of rail 1 instead; nothing happens while labels are
// off, except with window lists, whose tag routine tests that itself.
void sscmdPrintTags_Click(Station& st, int index);
