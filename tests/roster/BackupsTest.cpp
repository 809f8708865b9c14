// The backup store: copies kept once per run, generations, the newest copy.
#include <gtest/gtest.h>

#include "Backups.h"
#include "TestUtil.h"
