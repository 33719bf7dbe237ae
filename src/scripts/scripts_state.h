#pragma once

// The state that this subsystem owns for the whole run; a part of the Station.
struct ScriptsState {};
