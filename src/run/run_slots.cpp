#include "run/run_slots.h"
