// How a roster file is replaced: permissions, owners, links, long names,
// stale temporary files, claims of a second copy, and reads of files that are
// not regular files.
#include <gtest/gtest.h>

#include "FileIo.h"
#include "TestUtil.h"
