// The count of LocalAlloc blocks not yet given back, for the test probe.
#pragma once

extern long LocalBlockCount;
