// A long listing of coded lines that scroll up the screen, drawn at the cost of about one
// screenful however long it is.
//
// Each line shows as WriteCodedLine shows it. A line with only text and colour codes, narrower
// than the screen, waits to be drawn; once 24 more such lines follow it on the bottom row, it
// would have scrolled off before anything showed it, so it is never drawn: only its colours and
// its scroll count. Any other console operation, and the end of the listing (also when the
// program ends inside it), first draws every line still waiting, so what is shown, and when, is
// as if each line had been drawn at once. While a listing lives, the cells are changed only
// through console operations. One listing at a time.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

class ScrollingListing {
 public:
  // Numbered lines show `beforeNumber`, the number and `afterNumber` in front of their text.
  explicit ScrollingListing(std::string_view beforeNumber = {}, std::string_view afterNumber = {});
  ~ScrollingListing();  // draws every line still waiting
  ScrollingListing(const ScrollingListing&) = delete;
  ScrollingListing& operator=(const ScrollingListing&) = delete;

  // WriteCodedLine(text), cut to 255 characters.
  void WriteLine(std::string_view text);
  // WriteCodedLine(beforeNumber + number + afterNumber + text), cut to 255 characters.
  void WriteLine(int64_t number, std::string_view text);
};

}  // namespace vz
