// Tables of cases: each row runs under the trace "row N", and PIXMARKO_ROW=N in the environment
// runs row N alone (with --gtest_filter naming the test), so one failing row can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

template <typename Row, std::size_t N, typename Check>
void ForEachRow(const Row (&rows)[N], Check check) {
  const char* only = std::getenv("PIXMARKO_ROW");
  for (std::size_t i = 0; i < N; ++i) {
    if (only != nullptr && *only != '\0' && std::to_string(i) != only) continue;
    SCOPED_TRACE(testing::Message() << "row " << i << " (PIXMARKO_ROW=" << i << " runs it alone)");
    check(rows[i]);
  }
}
