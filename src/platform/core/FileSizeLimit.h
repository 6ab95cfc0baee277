#pragma once
// A write past the process's file size limit (ulimit -f) fails with EFBIG, as one on a full disk
// does, so that the writer's own failure path runs and tells the user; by default the system ends
// the process at that write (SIGXFSZ) and leaves half a file. Programs that write files call it
// first thing; the programs they start keep it.

void LetOversizeWritesFail();
