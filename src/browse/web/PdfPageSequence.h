#pragma once
// The pages of a PDF file put in another order, some more than once (copies, a reversed order),
// without making pictures of them: the file gets an update at its end whose page tree lists copies
// of the page objects in the order wanted; everything the pages draw stays as it was. Reads the
// files the web engine writes (a cross-reference table, not a stream); no Qt.

#include <string>
#include <string_view>
#include <vector>

// The page numbers (1-based) a print of `count` pages sends out, in order: each copy of the whole
// run when `collate`, else each page's copies together; the last page first when `lastFirst`.
std::vector<int> PrintedPageSequence(int count, int copies, bool collate, bool lastFirst);

// `pdf` whose pages read as the numbers of `sequence` (each a page of `pdf`, 1-based); empty
// when `pdf` cannot be read so or a number names no page of it.
std::string PdfWithPageSequence(std::string_view pdf, const std::vector<int>& sequence);
