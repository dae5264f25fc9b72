#pragma once

// An error message as every front end shows it: the window's error box, the page's and
// pelmoro-calc's error lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmoro {

// A full stop is added unless the message is empty or its last byte is "." or below ("!", "'",
// ")" and the like keep their ending); a message ending in a letter, "?", ":" or any byte of a
// multi-byte character gets one.
std::string withFullStop(std::string message);

// Lengths are counted in UTF-16 code units, as Qt's and JavaScript's strings count them, so the
// window and the page shorten the same message alike. A message longer than kLongMessage is
// shown as its first kShownHead and its last kShownTail with an ellipsis between: the box stays
// small and quick to lay out (laying out a pasted megabyte takes seconds), and the end of the
// message, which says what went wrong, stays in sight.
inline constexpr std::size_t kLongMessage = 300;
inline constexpr std::size_t kShownHead = 200;
inline constexpr std::size_t kShownTail = 60;

// message (UTF-8) shortened as above. The cuts fall only between whole grapheme clusters
// (rules/graphemes.h): the head ends at the last boundary within its first kShownHead units, the
// tail starts at the first boundary within its last kShownTail, so a cluster across a cut is
// left out whole. One pass over the message, however long.
std::string shortenedInTheMiddle(std::string_view message);

// The text of the error box for an error's message: the full-stop rule on the whole message,
// then shortened.
std::string errorBoxMessage(std::string message);

} // namespace pelmoro
