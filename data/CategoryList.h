#pragma once

#include "data/Category.h"
#include "data/LockedArray.h"

// The categories database: category names in the order the user keeps them.
using CCategoryList = CLockedArray<CCategory>;
