#pragma once

#include "data/LockedArray.h"
#include "data/ServerDescription.h"

// The servers database: the sites of a run, in the order a run visits them.
using CServerList = CLockedArray<CServerDescription>;
