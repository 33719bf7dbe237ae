#pragma once

// The state that the operator services own for the whole run; a part of the Station.
struct ServicesState {};
