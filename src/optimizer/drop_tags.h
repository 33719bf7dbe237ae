#pragma once

#include <QString>

class Station;

// The label layouts a drop tag is printed with: the customer layout of most builds, and the
// one of build code 10.
enum class DropTagLayout { KX, DNL };

// Prints one drop tag (a "~"-separated label record whose third field begins "DROP - ") to
// the printer of `port` ("LPT1" or "LPT2"). The callers test whether labels are on.
void Print_Drop_Tag(Station& st, const QString& record, const QString& port, DropTagLayout layout);
