#pragma once
// What a running job asks or tells the user itself (a question about an item, a refusal it met),
// on this thread for its worker and in its own loop, is the job's: shown at once, never kept for
// the job's end as what comes from elsewhere is (WhenNoJobRuns). The job's code marks it with a
// CJobAsks for as long as it asks.

class CJobAsks {
public:
    CJobAsks();
    ~CJobAsks();
    CJobAsks(const CJobAsks&) = delete;
    CJobAsks& operator=(const CJobAsks&) = delete;
};

// True while a CJobAsks lives.
bool JobAsks();
