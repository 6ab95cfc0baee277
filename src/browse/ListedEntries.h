#pragma once
// Items a command takes from a list before it asks the user: their paths stay right while the
// list changes under the question (a folder watch drops or replaces rows), and afterwards the
// command acts on those still there and names the others.

#include <cstdint>
#include <string>
#include <vector>

class CExplorerElement;

struct ListedEntry {
    std::string path;
    bool folder = false;
    // The entry itself (a link, not what it points to) when it was chosen; 0 when not looked at.
    uint64_t device = 0, inode = 0;
};

std::vector<ListedEntry> ListedEntriesOf(const std::vector<const CExplorerElement*>& items);

// Nothing of that name is there any more (a link counts as itself); an entry that cannot be
// looked at (a folder that refuses) is not gone.
bool IsEntryGone(const std::string& path);

// The entry is gone, or something of the other kind stands at its path now (a file replaced by a
// folder of the same name, or the other way round): it is not what was chosen.
bool IsListedEntryGone(const ListedEntry& entry);

// Another entry than the one chosen stands at its path now (another program moved a file of that
// name over it); false when the chosen one was not looked at or nothing is there.
bool IsOtherEntryNow(const ListedEntry& entry);

// The entries still there as the kind that was chosen, in order; the paths of the others are added to `gone`.
std::vector<ListedEntry> KeepEntriesStillThere(const std::vector<ListedEntry>& entries, std::vector<std::string>& gone);
std::vector<std::string> KeepPathsStillThere(const std::vector<std::string>& paths, std::vector<std::string>& gone);

// "'<path>' is no longer there: ..." for each path, one a line; empty without paths.
std::string EntriesGoneText(const std::vector<std::string>& gone);

// A list cut after its first `shown` lines of `count`: the line that says how many more there
// are ("\n... and 12 more."), or nothing when none was left out.
std::string MoreLinesText(size_t count, size_t shown);
