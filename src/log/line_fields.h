// The fields the log reader takes from a piece of a counted line: the node
// name at column 27 and the amounts after their markers.
#pragma once

#include <string_view>

namespace tavrin {

// The run of ASCII letters and digits among the 8 characters from column 27.
std::string_view node_name_from_line(std::string_view piece);

// The amounts of the three packet lines: the number after the first " : "
// of a packet-received line, "ted (" of a packet-created one, "ent (" of a
// packet-sent one. The number is digits with at most one point, the first
// digit or point after the marker's start beginning it, read as the nearest
// double; 0 when there is no marker or no number.
double received_amount(std::string_view piece);
double created_amount(std::string_view piece);
double sent_amount(std::string_view piece);

}  // namespace tavrin
