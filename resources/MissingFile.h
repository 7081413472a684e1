#pragma once
// Load-time reports of a data file that a list names and that is not there:
// one trace line that names the list, what in it names the file, and the
// file. Loading goes on: the load itself fails as it would (its "Error
// loading" box), and the report says where to look. Main thread.

#include <string>
#include <string_view>

// True when the data file `path` exists. Otherwise traces
// "<list>: <who> names <path>, which is missing" and answers false.
bool checkNamedFile(std::string_view list, std::string_view who, const std::string& path);
// The same for a picture, which the cache also reads from "<stem>.dds":
// either file will do.
bool checkNamedTexture(std::string_view list, std::string_view who, const std::string& path);
